#include <cstdio>

#include "net/http_status.h"
#include "support/response_collector.h"
#include "support/test.h"

namespace tamble {
namespace {

const std::string kBody = "one\r\ntwo\r\none\r\ntwo\r\n";
const std::string kStart = "HTTP/1.1 200 OK\r\n";
const std::string kChunkedHead = kStart + "Transfer-Encoding: Chunked\r\n\r\n";

std::string Unhex(std::string_view digits) { return std::string(AsText(FromHex(digits))); }

// kBody as Python compresses it; the gzip header names a file.
const std::string kGzip = Unhex("1f8b08080000000002ff6e00cbcf4be5e52a29cfe7e5ca87b3000ffbc21014000000");
const std::string kZlib = Unhex("789ccbcf4be5e52a29cfe7e5ca87b3003f000595");
const std::string kRawDeflate = kZlib.substr(2, kZlib.size() - 6);
// kGzip, compressed again with gzip and with deflate.
const std::string kGzipTwice =
    Unhex("1f8b080000000000020393efe6e0600002a6ff790ca7cf7b3f7daaa579fef9d353ed9b19f87f1f121001ca00000b6f92e422000000");
const std::string kGzipDeflated =
    Unhex("789c93efe6e0600002a6ff790ca7cf7b3f7daaa579fef9d353ed9b19f87f1f121001ca0000d1720cbb");

std::string Chunk(const std::string& data) {
  char size[16];
  std::snprintf(size, sizeof size, "%zx\r\n", data.size());
  return size + data + "\r\n";
}

std::string Sized(const std::string& body, const std::string& coding = "identity") {
  return kStart + "Content-Encoding: " + coding + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
         body;
}

std::string UntilClose(const std::string& body, const std::string& coding) {
  return kStart + "Content-Encoding: " + coding + "\r\n\r\n" + body;
}

/// Reads the answer whole and byte by byte, which must come to the same.
CollectedResponse Collect(const std::string& wire, std::string_view method = "GET") {
  const CollectedResponse whole = ResponseCollector::Collect(wire, wire.size(), method);
  const CollectedResponse bytewise = ResponseCollector::Collect(wire, 1, method);
  CHECK_EQ(bytewise.status, whole.status);
  CHECK_EQ(bytewise.headers, whole.headers);
  if (whole.status.Ok()) CHECK_EQ(bytewise.body, whole.body);
  return whole;
}

TEST_CASE("every framing and coding gives the same body, and no cut answer passes") {
  const std::string answers[] = {
      Sized(kBody),
      "HTTP/1.0 200 OK\ncontent-length:20\n\n" + kBody,
      kStart + "Content-Length: 20\r\nContent-Length: 020 ,\t20\r\n\r\n" + kBody,
      kStart + "Content-Length: 20\r\n \t\r\nX-Length : 1\r\nX: a\r\n b\r\n\r\n" + kBody,
      kChunkedHead + "4\r\none\r\r\n1;x=y\r\n\n\r\n0F\r\ntwo\r\none\r\ntwo\r\n\r\n0\r\n\r\n",
      kChunkedHead + "14\r\n" + kBody + "\r\n0\r\nTrailer: 1\r\nHTTP/1.1 500 Smuggled\r\n\r\n",
      kChunkedHead + "0014 \t; a=\"b c\"\r\n" + kBody + "\r\n0;x\r\n\r\n",
      kStart + "Transfer-Encoding: chunked \r\nContent-Length: 99\r\n\r\n14\r\n" + kBody + "\r\n0\r\n\r\n",
      kStart + "Content-Length: 0\r\nTransfer-Encoding: chunked\r\n\r\n14\r\n" + kBody + "\r\n0\r\n\r\n",
      Sized(kGzip, "GZIP"),
      Sized(kZlib, "deflate"),
      Sized(kRawDeflate, "deflate"),
      Sized(kGzip, "x-gzip, identity"),
      Sized(kGzipTwice, "gzip, gzip"),
      kStart + "Content-Encoding: gzip\r\nContent-Encoding: gzip\r\nContent-Length: 53\r\n\r\n" + kGzipTwice,
      kStart + "Transfer-Encoding: gzip, chunked\r\n\r\n" + Chunk(kGzip) + "0\r\n\r\n",
      kStart + "Transfer-Encoding: identity, chunked\r\n\r\n" + Chunk(kBody) + "0\r\n\r\n",
      kStart + "Transfer-Encoding: deflate\r\nTransfer-Encoding: chunked\r\nContent-Encoding: gzip\r\n\r\n" +
          Chunk(kGzipDeflated) + "0\r\n\r\n",
      "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early\r\nHint: 1\r\nContent-Length: 1\r\n\r\n" + Sized(kBody),
      "HTTP/1.1 100 Continue\r\n" + Sized(kBody),
  };
  for (const std::string& wire : answers) {
    INFO(wire);
    const CollectedResponse response = Collect(wire + "next");
    CHECK_OK(response.status);
    CHECK_EQ(response.body, kBody);
    CHECK_EQ(response.surplus, "next");
    for (size_t length = 0; length < wire.size(); ++length) {
      CAPTURE(length);
      CHECK(ResponseCollector::Collect(wire.substr(0, length), wire.size()).status.Failed());
    }
  }
}

TEST_CASE("a compressed body that only the close ends is judged by its own end and checksum") {
  for (const auto& [body, coding] : {std::pair{kGzip, "gzip"}, {kZlib, "deflate"}, {kRawDeflate, "deflate"}}) {
    CHECK_EQ(Collect(UntilClose(body, coding)).body, kBody);
    for (size_t length = 1; length < body.size(); ++length) {
      CHECK(Collect(UntilClose(body.substr(0, length), coding)).status.Failed());
    }
  }
}

TEST_CASE("a broken answer gives its code and text") {
  const auto flipped = [](std::string bytes, size_t fromEnd) {
    bytes[bytes.size() - fromEnd] ^= 1;
    return bytes;
  };
  const struct {
    std::string wire;
    int code;
    std::string_view textStart;
  } cases[] = {
      {kChunkedHead + "xyz\r\n", 164, "Illegal or missing hexadecimal"},
      {kChunkedHead + "\r\n", 164, "Illegal or missing hexadecimal"},
      {kChunkedHead + "-1\r\n", 164, "Illegal or missing hexadecimal"},
      {kChunkedHead + "100000000\r\n\r\n", 164, "Illegal or missing hexadecimal"},
      {kChunkedHead + "0x5\r\n\r\n", 164, "Illegal or missing hexadecimal"},
      {kChunkedHead + "0 5\r\n\r\n", 164, "Illegal or missing hexadecimal"},
      {kChunkedHead + "0 \r\n\r\n", 164, "Illegal or missing hexadecimal"},
      {kChunkedHead + "0\r\r\n\r\n", 164, "Illegal or missing hexadecimal"},
      {kChunkedHead + "3 garbage\r\nabc\r\n0\r\n\r\n", 164, "Illegal or missing hexadecimal"},
      {kChunkedHead + "+3\r\nabc\r\n0\r\n\r\n", 164, "Illegal or missing hexadecimal"},
      {kChunkedHead + " 3\r\nabc\r\n0\r\n\r\n", 164, "Illegal or missing hexadecimal"},
      {kChunkedHead + "3\r\nabc\r\n;x\r\n\r\n", 164, "Illegal or missing hexadecimal"},
      {kChunkedHead + "80000000\r\n\r\n", 164, "Illegal or missing hexadecimal"},
      {kChunkedHead + "1\r\nab\r\n0\r\n\r\n", 164, "Malformed encoding"},
      {kChunkedHead, 164, "Connection was closed before all chunked data"},
      {kStart + "Content-Length: 10\r\n\r\n123456", 165, "Connection was closed before all data"},
      {kStart, 165, "Connection was closed before all data"},
      {"HTTP/1.1 100 Continue\r\n\r\n", 10057, "Connection closed."},
      {Sized(flipped(kGzip, 1), "gzip"), 151, "Could not decompress content."},
      {Sized(flipped(kGzip, 8), "gzip"), 151, "Could not decompress content."},
      {Sized(flipped(kZlib, 1), "deflate"), 151, "Could not decompress content."},
      {Sized(kGzip.substr(0, 5), "gzip"), 102, "The GZIP header is invalid."},
      {Sized(kBody, "gzip"), 102, "The GZIP header is invalid."},
      {Sized(kGzip, "gzip, gzip"), 151, "Could not decompress content."},
  };
  for (const auto& row : cases) {
    INFO(row.wire);
    const CollectedResponse response = Collect(row.wire);
    CHECK_EQ(response.status.Code(), row.code);
    CHECK_EQ(response.error.substr(0, row.textStart.size()), row.textStart);
  }
}

TEST_CASE("a body whose length cannot be believed is refused") {
  for (const std::string_view lengths :
       {"12abc", "-1", "+5", "", " ", "0x10", "1 2", "5,", ",5", "5,,5", "20, 21", "18446744073709551616",
        "9223372036854775808", "20\r\nContent-Length: 21", "x\r\nContent-Length: 20", "20\r\nContent-Length: x",
        // A proxy would read these as "20 1" and "20, 20" (or "21").
        "20\r\n 1", "20\r\nX: 1\r\nContent-Length\t: 21", "21\r\nContent-Length : 20"}) {
    INFO(lengths);
    const CollectedResponse response = Collect(kStart + "Content-Length: " + std::string(lengths) + "\r\n\r\n" + kBody);
    CHECK_EQ(response.status, kHttpProtocolError);
    CHECK_EQ(response.error, "HTTP protocol error. The Content-Length of the response is invalid.");
    CHECK(response.body.empty());
  }
}

TEST_CASE("a length beside chunked framing counts for nothing, but marks the connection as unsafe") {
  const auto headOf = [](std::string_view fields) {
    ResponseHead head;
    for (SplitText next{.after = fields, .found = true}; next.found;) {
      next = SplitAtChar(next.after, '|');
      const SplitText field = SplitHeaderLine(next.before);
      REQUIRE_OK(head.AddField(field.before, field.after));
    }
    return head;
  };
  const struct {
    std::string_view fields;
    int64_t contentLength;
    bool conflicting;
  } cases[] = {
      {"Content-Length: 7", 7, false},
      {"Content-Length: 7|Content-Length: 7, 7", 7, false},
      {"Content-Length: 7|Content-Length: 8", -1, false},
      {"Transfer-Encoding: chunked", -1, false},
      {"Transfer-Encoding: chunked|Content-Length: 7", -1, true},
      {"Content-Length: x|Transfer-Encoding: chunked", -1, true},
      {"Transfer-Encoding: gzip, chunked|Content-Length: 7", -1, true},
      {"Transfer-Encoding: identity|Content-Length: 7", -1, true},
  };
  for (const auto& row : cases) {
    INFO(row.fields);
    const ResponseHead head = headOf(row.fields);
    CHECK_EQ(head.contentLength, row.contentLength);
    CHECK_EQ(head.HasConflictingFraming(), row.conflicting);
  }
  ResponseHead old = headOf("Transfer-Encoding: chunked");
  REQUIRE_OK(old.SetStatusLine("HTTP/1.0 200 OK"));
  CHECK(old.HasConflictingFraming());
}

TEST_CASE("some answers have no body, whatever their headers say") {
  for (const std::string_view length : {"5", "5x"}) {
    const std::string headers = "\r\nContent-Encoding: gzip\r\nContent-Length: " + std::string(length) + "\r\n\r\n";
    for (const auto& [method, wire] : {std::pair{"HEAD", "HTTP/1.1 200 OK" + headers},
                                       {"GET", "HTTP/1.1 204" + headers},
                                       {"GET", "HTTP/1.1 304 Not Modified" + headers},
                                       {"GET", "HTTP/1.1 101 Switching Protocols" + headers},
                                       {"CONNECT", "HTTP/1.1 200 Connection established" + headers},
                                       {"GET", Sized("", "gzip")}}) {
      const CollectedResponse response = Collect(wire + "next", method);
      INFO(response.statusLine, " ", length);
      CHECK_OK(response.status);
      CHECK_EQ(response.surplus, "next");
    }
  }
}

TEST_CASE("a long header line stays one line, and interim headers are dropped") {
  const std::string headers = "Long: " + std::string(16378, 'x') + "Content-Length: 1\r\n";
  const CollectedResponse response = Collect("HTTP/1.1 100 Go\r\nHost: h\r\n\r\n" + kStart + headers + "\r\n" + kBody);
  CHECK_EQ(response.statusLine, "HTTP/1.1 200 OK");
  CHECK_EQ(response.headers, headers);
  CHECK_EQ(response.body, kBody);
}

TEST_CASE("nothing but the body may go on for ever") {
  const auto repeated = [](std::string_view text) {
    std::string all;
    while (all.size() <= ResponseReader::kMaxHeadLength) all += text;
    return all;
  };
  const auto read = [](const std::string& wire) { return ResponseCollector::Collect(wire, 1000); };
  for (const std::string& wire :
       {kStart + repeated("x"), kStart + repeated("a:b\n"), repeated("HTTP/1.1 100 Continue\r\n\r\n")}) {
    CHECK_EQ(read(wire).error, "HTTP protocol error. The response headers are too large.");
  }
  for (const std::string& chunks : {repeated("0"), "0\r\n" + repeated("a:b\n")}) {
    CHECK_EQ(read(kChunkedHead + chunks).error, "Malformed encoding found in chunked-encoding.");
  }
  CHECK_OK(read(kChunkedHead + repeated("0000000000000001\r\nx\r\n") + repeated("1\r\nx\r\n") + "0\r\n\r\n").status);
}

TEST_CASE("a bare status number gets a status line") {
  ResponseHead head;
  CHECK_OK(head.SetStatus("2.0", "404"));
  CHECK_EQ(head.StatusLine.Text(), "HTTP/2.0 404 Not Found");
  CHECK_OK(head.SetStatus("2.0", "308"));
  CHECK_EQ(head.StatusLine.Text(), "HTTP/2.0 308 Unknown");
  CHECK(head.IsRedirection());
}

TEST_CASE("a status is three digits from 100 to 599, and any other text is none") {
  const std::pair<std::string_view, int32_t> cases[] = {
      {"200", 200}, {"100", 100}, {"599", 599},      {"103", 103}, {"099", 0}, {"999", 0}, {"600", 0}, {"000", 0},
      {"99", 0},    {"0200", 0},  {"4294967496", 0}, {"200x", 0},  {"+20", 0}, {"-99", 0}, {" 20", 0}, {"", 0},
  };
  for (const auto& row : cases) {
    const std::string_view text = row.first;
    const int32_t status = row.second;
    INFO(text);
    CHECK_EQ(ParseStatusCode(text).value_or(0), status);
    // HTTP/1.x reads it from its status line, HTTP/2 from a field; both through the one rule.
    ResponseHead head;
    CHECK_OK(head.SetStatusLine("HTTP/1.1 " + std::string(text) + " OK"));
    CHECK_EQ(head.StatusCode, status);
    CHECK_OK(head.SetStatus("2.0", text));
    CHECK_EQ(head.StatusCode, status);
    const std::string final = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";  // After an interim answer.
    const CollectedResponse response = Collect("HTTP/1.1 " + std::string(text) + " OK\r\n\r\n" + final);
    CHECK_EQ(response.status.Code(), status != 0 ? 0 : 151);
    if (status == 0) CHECK_EQ(response.error, "HTTP protocol error. The status of the response is malformed.");
  }
}

TEST_CASE("a length is one decimal number, or a list of equal ones") {
  const std::pair<std::string_view, int64_t> cases[] = {
      {"0", 0},
      {"20", 20},
      {"020 ,\t20", 20},
      {" 7 ", 7},
      {"9223372036854775807", INT64_MAX},
      {"", -1},
      {" ", -1},
      {"-1", -1},
      {"+5", -1},
      {"0x10", -1},
      {"1 2", -1},
      {"5,", -1},
      {",5", -1},
      {"5,,5", -1},
      {"20, 21", -1},
      {"9223372036854775808", -1},
  };
  for (const auto& row : cases) {
    INFO(row.first);
    CHECK_EQ(ParseContentLength(row.first).value_or(-1), row.second);
  }
}

TEST_CASE("no CR or NUL of a field or status line reaches whoever reads the answer") {
  const CollectedResponse response = Collect(kStart + "X-A: one\rX-B: two\r\nX-C: three" + std::string(1, '\0') +
                                             "four\r\n\rX-D: 5\r\n" + "Content-Length: 2\r\n\r\nok");
  CHECK_OK(response.status);
  CHECK_EQ(response.headers, "X-A: one X-B: two\r\nX-C: three four\r\n X-D: 5\r\nContent-Length: 2\r\n");
  CHECK_EQ(response.fields, "X-A=one X-B: two|X-C=three four|=X-D: 5|Content-Length=2|");
  CHECK_EQ(response.body, "ok");

  for (const std::string& statusLine :
       {std::string("HTTP/1.1 200 OK\rSet-Cookie: a=b"), "HTTP/1.1 200 O" + std::string(1, '\0')}) {
    const CollectedResponse refused = Collect(statusLine + "\r\nContent-Length: 2\r\n\r\nok");
    CHECK_EQ(refused.status, kHttpProtocolError);
    CHECK_EQ(refused.error, "HTTP protocol error. The status line of the response is malformed.");
    CHECK_EQ(refused.statusLine, "");
    CHECK_EQ(refused.fields, "");
  }
}

TEST_CASE("a Transfer-Encoding beside a Content-Length frames the body only if it ends with chunked") {
  for (const std::string_view codings : {"identity", "Identity", "", ", ", "gzip", "identity, gzip"}) {
    INFO(codings);
    const CollectedResponse response =
        Collect(kStart + "Transfer-Encoding: " + std::string(codings) + "\r\nContent-Length: 1\r\n\r\nWorld");
    CHECK_EQ(response.status, kHttpProtocolError);
    CHECK_EQ(response.error,
             "HTTP protocol error. The response is framed both by its Transfer-Encoding and by its Content-Length.");
    CHECK_EQ(response.body, "");
  }
  // Without a length, the close ends the body, as it did before.
  CHECK_EQ(Collect(kStart + "Transfer-Encoding: identity\r\n\r\nWorld").body, "World");
}

TEST_CASE("a body with a coding that cannot be undone is refused before any of it is read") {
  const std::string refused[] = {
      "Transfer-Encoding: br, chunked",
      "Transfer-Encoding: chunked, gzip",
      "Transfer-Encoding: chunked, chunked",
      "Transfer-Encoding: chunked\r\nTransfer-Encoding: gzip",
      "Transfer-Encoding: compress",
      "Content-Encoding: br",
      "Content-Encoding: gzip, compress",
      "Content-Encoding: chunked",
      "Content-Encoding: gzip;q=1",
      "Content-Encoding: gzip, gzip, gzip, gzip, gzip",
      // What a proxy would read as chunked, or as a coding that we do not see.
      "Transfer-Encoding : chunked",
      "Transfer-Encoding: identity,\r\n chunked",
      "Content-Encoding\t: gzip",
      "Content-Encoding: gzip,\r\n\tgzip",
  };
  for (const std::string& fields : refused) {
    INFO(fields);
    const CollectedResponse response = Collect(kStart + fields + "\r\n\r\n" + kGzip);
    CHECK_EQ(response.status, kHttpProtocolError);
    CHECK_EQ(response.error, "HTTP protocol error. The response has a coding that cannot be decoded.");
    CHECK(response.body.empty());
    // Without a body, the codings do not matter.
    CHECK_OK(Collect("HTTP/1.1 304 Not Modified\r\n" + fields + "\r\n\r\n").status);
  }
}

TEST_CASE("odd answers are kept as they came") {
  // Only "HTTP/" begins a status line.
  for (const std::string& wire :
       {kBody, "HTTP 200 OK\r\n\r\n" + kBody, std::string("Hello\r\n"), std::string("HTTP1.1 200 OK\r\n")}) {
    CAPTURE(wire);
    const CollectedResponse response = Collect(wire);
    CHECK_EQ(response.body, wire);
    CHECK_EQ(ResponseCollector::Collect(wire, 1).body, wire);
    CHECK_EQ(response.status, kHttpNoResponse);
  }
}

}  // namespace
}  // namespace tamble
