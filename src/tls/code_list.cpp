/*
 * Moves lists of 16-bit codes between wire bytes and memory, and finds the first code that two
 * lists share.
 */
#include "tls/code_list.h"

#include "tls/tls_status.h"

namespace tamble {

Status DecodeCodeList(ByteView bytes, CodeList& codes) {
  codes.Clear();
  for (ByteReader in(bytes); !in.AtEnd();) {
    uint16_t code = 0;
    // Three bytes give one code and then fail here, with that code left in the list.
    TRY(in.ReadUInt16(code));
    TRY(codes.Append(code));
  }
  return kOk;
}

Status ReadCodeList(ByteView body, CodeList& codes) {
  ByteReader in(body);
  ByteView list;
  TRY(in.ReadVector16(list));
  return in.AtEnd() ? DecodeCodeList(list, codes) : kMalformedMessage;
}

Status WriteCodeList(ByteStream& out, const CodeList& codes, size_t lengthWidth) {
  return out.WriteNested(lengthWidth, [&] {
    for (const uint16_t code : codes) TRY(out.WriteUInt16(code));
    return kOk;
  });
}

uint16_t FirstCommonCode(const CodeList& preferred, const CodeList& supported) {
  for (const uint16_t code : preferred) {
    // The order of `preferred` decides: {3, 2} against {2, 3} gives 3.
    if (supported.Contains(code)) return code;
  }
  return 0;
}

}  // namespace tamble
