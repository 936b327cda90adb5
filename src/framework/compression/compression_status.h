#pragma once

// The status codes of compression. The compressor, the decompressor and the archive components each give 112 with a
// meaning of its own, so each has an area.

#include "framework/status.h"

namespace tamble {

inline constexpr Status kCompressionError{StatusArea::kDeflate, 112};

inline constexpr Status kInvalidGzipHeader{StatusArea::kInflate, 102};
/// The data is malformed, ends early or does not match its checksum.
inline constexpr Status kCorruptCompressedData{StatusArea::kInflate, 112};

inline constexpr Status kCannotWriteFile{StatusArea::kArchive, 112};
inline constexpr Status kCannotCreateDirectory{StatusArea::kArchive, 113};
inline constexpr Status kNoOutput{StatusArea::kArchive, 119};
inline constexpr Status kArchiveBusy{StatusArea::kArchive, 125};

}  // namespace tamble
