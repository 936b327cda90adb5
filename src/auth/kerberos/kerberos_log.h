#pragma once

#include "framework/byte_buffer.h"

namespace tamble {

enum class PacketDirection : int32_t { kSent = 0, kReceived = 1 };

/// Where the Kerberos code tells of its progress. No password or key is ever passed to it.
class KerberosLog {
 public:
  virtual void Log(int32_t level, std::string_view text, std::string_view type) = 0;
  virtual void LogPacket(PacketDirection direction, std::string_view description, ByteView message) = 0;

  void LogInfo(TextPieces text, int32_t level = kInfoLevel) { LogPieces(level, text, "Info"); }
  void LogVerbose(TextPieces text) { LogPieces(kVerboseLevel, text, "Verbose"); }

  static constexpr int32_t kInfoLevel = 1;
  static constexpr int32_t kVerboseLevel = 2;
  static constexpr int32_t kDebugLevel = 3;

 protected:
  ~KerberosLog() = default;

  void LogPieces(int32_t level, TextPieces text, std::string_view type) {
    ByteBuffer line;
    if (line.AssignAll(text).Ok()) Log(level, line.Text(), type);
  }
};

}  // namespace tamble
