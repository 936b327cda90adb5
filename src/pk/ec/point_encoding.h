#pragma once

// Points as byte strings (SEC 1, 2.3.3 and 2.3.4, and the hybrid form of ANSI X9.62).

#include "framework/byte_buffer.h"
#include "pk/ec/ec_curve.h"

namespace tamble {

/// The first byte of an encoded point. The compressed and hybrid forms add the bit that stands for y.
enum class PointForm : uint8_t { kCompressed = 2, kUncompressed = 4, kHybrid = 6 };

/// Replaces `out`. kInvalidEcKey when a coordinate is empty or longer than a field element.
Status EncodeEcPoint(ByteView x, ByteView y, const EcCurve& curve, PointForm form, ByteBufferBase& out);

/// Only a point on the curve is valid, and only then are `x` and `y` set: to the field size, or empty for infinity.
Status EcDecodePoint(ByteView encoded, const EcCurve& curve, bool& valid, ByteBufferBase& x, ByteBufferBase& y);

}  // namespace tamble
