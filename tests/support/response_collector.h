#pragma once

#include <string>

#include "net/http/content_decoder.h"
#include "net/response_reader.h"

namespace tamble {

/// What an HTTP answer comes to when the connection closes behind it.
struct CollectedResponse {
  Status status;
  std::string error;
  std::string statusLine;
  std::string headers;
  /// "name=value|" for each field that the listener was given.
  std::string fields;
  std::string body;
  /// What followed a complete answer.
  std::string surplus;
};

/// Joins a ResponseReader and a ContentDecoder without a socket.
class ResponseCollector final : ResponseReader::Listener {
 public:
  static CollectedResponse Collect(std::string_view wire, size_t step, std::string_view method = "GET") {
    ResponseCollector self;
    self.result.status = self.Read(wire, step, method);
    self.result.error = self.errors.ErrorText();
    self.result.statusLine = self.head.StatusLine.Text();
    self.result.headers = self.head.TransferredHeaders.Text();
    return self.result;
  }

 private:
  Status Read(std::string_view wire, size_t step, std::string_view requestMethod) {
    method = requestMethod;
    reader.Start(method);
    for (size_t start = 0; start < wire.size(); start += step) {
      ByteView input = AsBytes(wire.substr(start, step));
      TRY(reader.Read(input));
      result.surplus += AsText(input);
    }
    TRY(reader.CheckEndOfInput());
    return decoder.Finish();
  }

  Status OnStatusLine() override { return kOk; }
  Status OnHeaderLine(std::string_view /*line*/, std::string_view name, std::string_view value) override {
    result.fields += std::string(name) + "=" + std::string(value) + "|";
    return kOk;
  }
  Status OnHeadEnd() override { return head.HasBody(method) ? decoder.Start(head, true) : kOk; }
  Status OnBody(ByteView bytes) override {
    return decoder.Decode(bytes, [this](ByteView decoded) {
      result.body += AsText(decoded);
      return kOk;
    });
  }

  Component errors;
  ResponseHead head;
  ResponseReader reader{head, *this, errors};
  ContentDecoder decoder{errors};
  CollectedResponse result;
  std::string_view method;
};

}  // namespace tamble
