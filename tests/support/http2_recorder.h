#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "net/http2/http2_connection.h"

namespace tamble {

/// An Http2Connection whose owner writes everything down.
class Http2Recorder final : public Http2Owner {
 public:
  Status Receive(std::string_view wire) { return connection.OnData(AsBytes(wire)); }

  /// Sends the preface if it is due, and a request of one field.
  Status Request(bool endStream, HpackField field = {":method", "GET"}) {
    if (!connection.IsPrefaceSent()) TRY(connection.SendPreface());
    HpackEntryList fields;
    TRY(AppendField(field, fields));
    return connection.OpenStream(fields, endStream);
  }

  Http2Settings settings;
  Component errors;
  Http2Connection connection{settings, *this, errors};

  uint32_t now = 1;
  /// Runs once, when half of the next send has gone out.
  std::function<void()> duringSend;
  /// What the transport takes without waiting.
  size_t room = SIZE_MAX;

  std::string sent;
  /// The answer: "name=value;" for a field, "|" after a head, the data, "$" for the end, and "!" and a reset's status.
  std::string answer;
  /// The lines of level 1.
  std::string log;
  int64_t progress = 0;

 private:
  Status SendHttp2Bytes(ByteView bytes) override {
    errors.SetErrorText("");  // As a call into the transport may.
    sent += AsText(bytes.first(bytes.size() / 2));
    if (duringSend) std::exchange(duringSend, {})();
    sent += AsText(bytes.subspan(bytes.size() / 2));
    return kOk;
  }
  Status SendHttp2BytesNow(ByteView bytes, size_t& count) override {
    count = std::min(bytes.size(), room);
    sent += AsText(bytes.first(count));
    room -= count;
    return kOk;
  }
  uint32_t Http2TickCount() const override { return now; }
  void LogHttp2(int32_t level, TextPieces message, std::string_view /*type*/) override {
    if (level > 1) return;
    for (const TextPiece& piece : message) log += piece.Text();
    log += '\n';
  }
  void OnHttp2RequestField(HpackField /*field*/) override {}
  Status OnHttp2Progress(int64_t count) override {
    progress = count;
    return kOk;
  }
  Status OnHttp2Header(HpackField field) override { return Note({field.name, '=', field.value, ';'}); }
  Status OnHttp2HeadEnd() override { return Note({'|'}); }
  Status OnHttp2Data(ByteView bytes) override { return Note({bytes}); }
  Status OnHttp2StreamEnd() override { return Note({'$'}); }
  void OnHttp2StreamReset(Status reason) override { Note({'!', reason}).Ignore(); }

  Status Note(TextPieces pieces) {
    for (const TextPiece& piece : pieces) answer += piece.Text();
    return kOk;
  }
};

}  // namespace tamble
