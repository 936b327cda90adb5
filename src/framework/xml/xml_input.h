#pragma once

#include "framework/byte_buffer.h"

namespace tamble {

/// Turns the input of the XML parser into bytes in which every character outside ASCII is a numeric reference.
/// Without an encoding, and where the input is malformed, bytes pass as they are.
class XmlInput {
 public:
  /// "UTF-16" and "UTF-32" keep a byte order chosen before; an unknown name means no encoding.
  void SetEncoding(std::string_view name);
  /// "ASCII" for none.
  std::string_view EncodingName() const { return encoding; }
  /// Takes the encoding that a processing instruction declares, if it does.
  void ReadDeclaration(std::string_view instruction);

  /// Appends the converted text. A character cut short waits for the next call.
  Status Convert(std::string_view text, ByteBuffer& out);
  bool IsInsideCharacter() const { return !partial.IsEmpty(); }

 private:
  Status ConvertUtf8(uint8_t byte, ByteBuffer& out);
  Status ConvertUtf32(uint8_t byte, ByteBuffer& out);

  std::string_view encoding = "ASCII";
  ByteBuffer20 partial;
};

}  // namespace tamble
