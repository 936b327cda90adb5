/*
 * Drives the client side of an HTTP/2 connection with frames built by hand and compares what it
 * sends, hands on and reports. The small builders turn hex into frames, Http2Recorder::Receive
 * feeds them to the connection, and the recorder gathers the outgoing bytes in sent, the decoded
 * answer in answer and the failures in errors. A request has to be started before an answer can be
 * received for it, and Start also clears the bytes of the preface so that a test sees only what
 * follows. Header compression, flow-control windows and stream numbers live in the connection, so
 * the order of frames within a case matters.
 */
#include "net/http_status.h"
#include "support/http2_recorder.h"
#include "support/test.h"

namespace tamble {
namespace {

using enum FrameType;

// The same bit has two meanings: on SETTINGS and PING the value 1 is an acknowledgement, on DATA
// and HEADERS it ends the stream.
constexpr uint8_t kAck = 1;
constexpr uint8_t kEndStream = 1;
constexpr uint8_t kEndHeaders = 4;
constexpr uint8_t kPadded = 8;

std::string Bytes(std::string_view hex) { return std::string(AsText(FromHex(hex))); }

// Lays out the 9-byte frame header: 3 bytes of length, type, flags and 4 bytes of stream
// identifier, big-endian. A PING acknowledgement starts 000008 06 01 00000000. Neither flags nor
// identifier are checked against the type, so a test can build frames that break the rules.
std::string Frame(FrameType type, uint8_t flags, uint32_t streamId, const std::string& payload = {}) {
  uint8_t header[] = {0, 0, 0, static_cast<uint8_t>(type), flags, 0, 0, 0, 0};
  StoreBE(payload.size(), {header, 3});
  StoreBE32(streamId, header + 5);
  return std::string(AsText(header)) + payload;
}

// 0x88 is static entry 8, :status: 200, so the head is complete in one byte and leaves the dynamic
// table alone.
std::string Head(uint32_t streamId, uint8_t flags = 0) {
  return Frame(kHeaders, kEndHeaders | flags, streamId, "\x88");
}
/// A final head whose content-length fields have these values, each given as its length byte and its text in hex.
std::string Sized(std::string_view lengths, uint8_t flags = 0) {
  // Callers start each field with 0f0d, a literal without indexing whose name is static entry 15 +
  // 13 = 28, content-length. The table therefore stays empty.
  return Frame(kHeaders, kEndHeaders | flags, 1, Bytes("88" + std::string(lengths)));
}
// Each setting takes 6 bytes, 2 for its identifier and 4 for its value. An empty string gives a
// valid frame that changes nothing but still asks for an acknowledgement.
std::string Settings(std::string_view hex) { return Frame(kSettings, 0, 0, Bytes(hex)); }
std::string Update(uint32_t streamId, std::string_view hex) { return Frame(kWindowUpdate, 0, streamId, Bytes(hex)); }
/// What the client says as it ends a connection for the peer's fault.
std::string GoAway(uint8_t code) { return Frame(kGoAway, 0, 0, Bytes("00000000 000000") + static_cast<char>(code)); }
/// And as it gives up a stream.
std::string StreamReset(uint8_t code) { return Frame(kRstStream, 0, 1, Bytes("000000") + static_cast<char>(code)); }

// Takes the recorded bytes away as it compares them, so the next check covers only what was sent
// in between. Both sides are shown in hex because frames hold unprintable bytes.
void CheckSent(Http2Recorder& client, const std::string& expected) {
  CHECK_EQ(ToHex(AsBytes(std::exchange(client.sent, {}))), ToHex(AsBytes(expected)));
}

/// A client whose first request is under way.
void Start(Http2Recorder& client, bool endStream = true) {
  // By default the request ends with its head, which leaves the stream half closed on the client's
  // side. Tests that send a body, or that need the stream open, pass false.
  REQUIRE_OK(client.Request(endStream));
  client.sent.clear();
}

TEST_CASE("HTTP/2 sends its preface first, numbers its streams and starts afresh after a reset") {
  Http2Recorder client;
  // The settings turn push off, allow 100 concurrent streams and give each stream a window of
  // 0x200000 = 2097152 bytes. The connection's window is not covered by SETTINGS, so a
  // WINDOW_UPDATE raises it.
  const std::string preface = "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n" +
                              Settings("0002 00000000 0003 00000064 0004 00200000") + Update(0, "00200000");
  // The server's settings come in before the client has sent anything. Their acknowledgement has
  // to wait behind the preface, as the check below shows, and setting 9, which is unknown here, is
  // passed over without a log line.
  CHECK_OK(client.Receive(Settings("0001 00000000 0009 00000001")));
  CHECK_EQ(client.log, "HTTP / 2 Settings frame received. HTTP2_SETTINGS_HEADER_TABLE_SIZE : 0.\n");
  CHECK_OK(client.Request(true));
  // The server allows a header table of 0 bytes, so the block opens with the size update 0x20
  // before 0x82, :method: GET. The flags 5 are END_HEADERS and END_STREAM together.
  CheckSent(client, preface + Frame(kSettings, kAck, 0) + Frame(kHeaders, 5, 1, "\x20\x82"));

  // A frame that is half here outlasts the change of streams.
  const std::string ping = Frame(kPing, 0, 0, "12345678");
  // The cut falls after the 9 header bytes and 2 of the 8 payload bytes, so the connection must
  // remember both across CloseStream and the next request.
  CHECK_OK(client.Receive(Head(1, kEndStream) + ping.substr(0, 11)));
  CHECK_OK(client.connection.CloseStream());
  CHECK_OK(client.Request(false, {"TE", "gzip"}));
  CHECK_OK(client.Receive(ping.substr(11) + ping.substr(0, 4)));
  // Both sides have ended stream 1, so nothing goes out on it (RFC 9113, 5.1); stream 3 has no end yet.
  CheckSent(client, Frame(kHeaders, 4, 3) + Frame(kPing, kAck, 0, "12345678"));
  CHECK_OK(client.Receive(Head(3, kEndStream)));
  CHECK_OK(client.connection.CloseStream());
  CheckSent(client, Frame(kRstStream, 0, 3, Bytes("00000008")));

  // Reset forgets the stream count and the server's table limit: the next request is stream 1
  // again, behind a new preface, and its block has no size update. The name :METHOD is lowered, or
  // it would not match static entry 2.
  client.connection.Reset();
  CHECK_OK(client.Request(true, {":METHOD", "GET"}));
  CHECK_OK(client.Receive(Head(1)));
  CheckSent(client, preface + Frame(kHeaders, 5, 1, "\x82"));
}

TEST_CASE("HTTP/2 hands on an answer however it is cut up") {
  // In the expected text a field ends with a semicolon, a head with a bar and the stream with a
  // dollar sign; an exclamation mark precedes the code of a reset. A trailer has no bar of its
  // own, as in t=v;$. In the case with fragments, 0xbe repeats x: abc, which the same block has
  // just put in the table at index 62.
  const std::pair<std::string, const char*> kCases[] = {
      {Head(1) + Frame(FrameType{10}, 0, 1, "?") + Frame(kData, kPadded, 1, Bytes("02 6162 0000")) +
           Frame(kData, kEndStream, 1, "c"),
       ":status=200;|abc$"},
      // A string that spans fragments, and an end that waits for the last of them.
      {Frame(kHeaders, kEndStream, 1, Bytes("88 40 0178 03 61")) + Frame(kContinuation, 0, 1, "b") +
           Frame(kContinuation, kEndHeaders, 1, "c\xbe"),
       ":status=200;x=abc;x=abc;|$"},
      {Frame(kHeaders, kEndHeaders, 1, Bytes("08 03 313033")) + Head(1) + Frame(kHeaders, 5, 1, Bytes("00 0174 0176")),
       ":status=103;|:status=200;|t=v;$"},
      // Another stream's frames fill the table and nothing else.
      {Frame(kHeaders, 5, 3, Bytes("8d 40 0178 0179")) + Frame(kData, kEndStream, 3, "no") +
           Frame(kRstStream, 0, 3, Bytes("00000002")) + Frame(kHeaders, kEndHeaders, 1, "\x88\xbe"),
       ":status=200;x=y;|"},
      {Head(1) + Frame(kRstStream, 0, 1, Bytes("00000008")), ":status=200;|!162"},
      {Frame(kRstStream, 0, 1, Bytes("00000000")) + Settings("") + Update(1, "00000001"), "!0"},
      // The content-length counts the data without their padding, and only that of the final head counts.
      {Sized("0f0d 01 32 0f0d 03 202032") + Frame(kData, kPadded | kEndStream, 1, Bytes("03 6162 000000")),
       ":status=200;content-length=2;content-length=  2;|ab$"},
      {Frame(kHeaders, kEndHeaders, 1, Bytes("08 03 313033 0f0d 01 30")) + Head(1) + Frame(kData, 0, 1, "abc") +
           Frame(kHeaders, 5, 1, Bytes("0f0d 01 31")),
       ":status=103;content-length=0;|:status=200;|abccontent-length=1;$"},
  };
  for (const auto& [wire, expected] : kCases) {
    // Each wire goes in whole and then byte by byte. The second way cuts every frame header,
    // padding length and header string, and the answer must come out the same.
    for (const size_t pieceSize : {wire.size(), size_t{1}}) {
      Http2Recorder client;
      Start(client);
      for (size_t at = 0; at < wire.size(); at += pieceSize) CHECK_OK(client.Receive(wire.substr(at, pieceSize)));
      CHECK_EQ(client.answer, expected);
    }
  }
}

TEST_CASE("HTTP/2 ends the connection with a GOAWAY that says which rule the server broke") {
  struct Case {
    std::string wire;
    // Serves both as the code of the returned status and as the last byte of the GOAWAY, so it
    // must fit in one byte.
    int32_t code;
    std::string textEnd;
  };
  const std::string reset = Frame(kRstStream, 0, 1, Bytes("00000000"));
  // Stream 3 is not the request's. Its data use up the connection's window without touching that
  // of stream 1.
  const std::string full = Frame(kData, 0, 3, std::string(16384, 'x'));
  // Several cases miss a limit by one. A stream's send window starts at 65535; adding 0x7fff0000
  // makes it 2147483647, and raising the initial size to 65536 moves it one further. The
  // connection's receive window is 65535 + 100 = 65635, while four full frames and 100 bytes make
  // 65636. Cases with several frames need the earlier ones to succeed, as they bring about the
  // state in which the last one fails.
  const Case kCases[] = {
      {Frame(kData, 0, 0), 1, "Data Frame with StreamIdentifier is 0."},
      {Frame(kData, 0, 1, "before the head"), 1, "PROTOCOL_ERROR"},
      {Head(1) + reset + Frame(kData, 0, 1), 1, "PROTOCOL_ERROR"},
      {Frame(kData, kPadded, 1, Bytes("04 000000")), 1, "Data Frame with PadLength 4 more than dataLen -1."},
      {Frame(kHeaders, 0x28, 1, Bytes("02 0000000000")), 1, "HeadersFrame have padLength more than dataLength"},
      {Head(0), 1, "PROTOCOL_ERROR"},
      {Head(1, kEndStream) + Head(1), 1, "Headers Frame with error state HALFCLOSED_REMOTE."},
      {Frame(kHeaders, kEndHeaders, 7, "\x80"), 9, "The header compression context could not be maintained."},
      {Frame(kHeaders, kEndHeaders, 1, "\x88\x20"), 9, "The header compression context could not be maintained."},
      {Frame(kHeaders, 0, 1) + Frame(kData, 0, 1), 1, "in the middle of a header block."},
      {Frame(kHeaders, 0, 1) + Frame(kContinuation, kEndHeaders, 3), 1, "Continuation Frame with error state OPENED."},
      {Frame(kContinuation, kEndHeaders, 0), 1, "Continuation Frame with StreamIdentifier is 0."},
      {Frame(kPriority, 0, 0, Bytes("00000001 10")), 1, "PROTOCOL_ERROR"},
      {reset + reset + reset, 1, "RstStream Frame with error state CLOSED."},
      {Settings("0005 00003fff"), 1, "Settings Frame with MaxFrameSize 16383."},
      {Settings("0005 01000000"), 1, "Settings Frame with MaxFrameSize 16777216."},
      {Settings("0002 00000002"), 1, "Settings Frame with EnablePush 2."},
      {Settings("0004 80000000"), 3, "Settings Frame with InitialWindowSize 2147483648."},
      {Update(1, "7fff0000") + Settings("0004 00010000"), 3,
       "Settings Frame with InitialWindowSize 65536, which takes a window beyond 2147483647."},
      {Settings("0002 00000001") + Frame(kPushPromise, kEndHeaders, 1, Bytes("00000002")), 1, "PushPromise ia false."},
      {Frame(kPing, 0, 1, "12345678"), 1, "Ping Frame with StreamIdentifier is not 0."},
      {Frame(kGoAway, 0, 1, Bytes("00000000 00000000")), 1, "GoAway Frame with StreamIdentifier is not 0."},
      {Update(0, "00000000"), 1, "WindowIncrement is 0."},
      {Update(0, "80000000"), 1, "WindowIncrement is 0."},
      // The client's window is 100 bytes, and both the stream's and the connection's count.
      {Head(1) + Frame(kData, 0, 1, std::string(101, 'x')), 3, "Data Frame beyond the stream's window."},
      {full + full + full + full + Frame(kData, 0, 3, std::string(100, 'x')), 3,
       "Data Frame beyond the connection's window."},
      {Update(0, "7fff0001"), 3, "WindowUpdate Frame that takes the connection's window beyond 2147483647."},
      // What each type allows is checked before its payload is read.
      {Frame(kData, kPadded, 1), 6, "DataFrame with payloadLen 0, which must be at least 1."},
      {Frame(kHeaders, 0x20, 1, Bytes("00000000")), 6, "HeadersFrame with payloadLen 4, which must be at least 5."},
      {Frame(kHeaders, 0x28, 1, Bytes("0000000000")), 6, "HeadersFrame with payloadLen 5, which must be at least 6."},
      {Frame(kPriority, 0, 1, Bytes("00000001")), 6, "PriorityFrame with payloadLen 4, which must be 5."},
      {Frame(kPriority, 0, 1, Bytes("00000001 1000")), 6, "PriorityFrame with payloadLen 6, which must be 5."},
      {Frame(kRstStream, 0, 1), 6, "RstSteamFrame with payloadLen 0, which must be 4."},
      {Frame(kRstStream, 0, 1, Bytes("00000008 00")), 6, "RstSteamFrame with payloadLen 5, which must be 4."},
      {Settings("0001 00000000 00"), 6, "SettingsFrame with payloadLen 7, which must be a multiple of 6."},
      {Settings("0001 000000"), 6, "SettingsFrame with payloadLen 5, which must be a multiple of 6."},
      {Frame(kSettings, kAck, 0, "x"), 6, "Settings Frame with Ack Flags but payloadLen is 1 not 0."},
      {Frame(kPushPromise, kEndHeaders, 1, Bytes("000002")), 6,
       "PushPromishFrame with payloadLen 3, which must be at least 4."},
      {Frame(kPing, 0, 0, "1234567"), 6, "Ping Frame with PadLen 7 differet from Ping Frame PadLen should be 8."},
      {Frame(kPing, kAck, 0, "123456789"), 6, "Ping Frame with PadLen 9 differet from Ping Frame PadLen should be 8."},
      {Frame(kGoAway, 0, 0, Bytes("00000000 000000")), 6, "GoawayFrame with payloadLen 7, which must be at least 8."},
      {Update(1, "000001"), 6, "WindowUpdate Frame with PadLen 3 differet from PadLen should be 4."},
      {Update(1, "0000000100"), 6, "WindowUpdate Frame with PadLen 5 differet from PadLen should be 4."},
  };
  for (const Case& test : kCases) {
    Http2Recorder client;
    // Has to come before Start, because the preface announces the window.
    client.settings.HTTP2LocalWindowSize = 100;
    // The client's side stays open, so that an END_STREAM from the server leaves the stream in
    // HALFCLOSED_REMOTE and does not close it altogether.
    Start(client, false);
    const Status status = client.Receive(test.wire);
    INFO(ToHex(AsBytes(test.wire)), " ", client.errors.ErrorText());
    CHECK_EQ(status.Code(), test.code);
    CHECK(client.errors.ErrorText().ends_with(test.textEnd));
    // Only the end is compared, since acknowledgements for valid SETTINGS earlier in the wire may
    // come before the GOAWAY.
    CHECK(client.sent.ends_with(GoAway(static_cast<uint8_t>(test.code))));
    CHECK(client.connection.IsSpent());
  }
}

TEST_CASE("HTTP/2 resets a stream whose answer is malformed") {
  struct Case {
    std::string wire;
    std::string textEnd;
    // The code of both the status and the RST_STREAM. It is 1, PROTOCOL_ERROR, except for the
    // overflowing window, which gives 3, FLOW_CONTROL_ERROR.
    uint8_t code = 1;
  };
  // The malformed lengths are 2x, an empty value, -1, the list 2,3 and twenty nines, which exceed
  // 2^64 - 1. The fields 0f2a and 0f0d name static entries 57, transfer-encoding, and 28,
  // content-length. In the trailer case the 2 bytes received match the trailer's length but not
  // the 3 of the head, and the head's count decides.
  const Case kCases[] = {
      {Sized("0f0d 01 32") + Frame(kData, 0, 1, "abc"), "Data Frame beyond the content-length."},
      {Sized("0f0d 01 32") + Frame(kData, 0, 1, "ab") + Frame(kData, kEndStream, 1, "c"),
       "Data Frame beyond the content-length."},
      {Sized("0f0d 01 30") + Frame(kData, kEndStream, 1, "a"), "Data Frame beyond the content-length."},
      // However the stream ends, and whatever a trailer says.
      {Sized("0f0d 01 33") + Frame(kData, kEndStream, 1, "ab"), "the end of the stream short of the content-length."},
      {Sized("0f0d 01 33", kEndStream), "the end of the stream short of the content-length."},
      {Sized("0f0d 01 33") + Frame(kData, 0, 1, "ab") +
           Frame(kHeaders, kEndHeaders | kEndStream, 1, Bytes("0f0d 01 32")),
       "the end of the stream short of the content-length."},
      {Sized("0f0d 02 3278"), "Headers Frame with a malformed content-length."},
      {Sized("0f0d 00"), "Headers Frame with a malformed content-length."},
      {Sized("0f0d 02 2d31"), "Headers Frame with a malformed content-length."},
      {Sized("0f0d 03 322c33"), "Headers Frame with a malformed content-length."},
      {Sized("0f0d 14 3939393939393939393939393939393939393939"), "Headers Frame with a malformed content-length."},
      {Sized("0f0d 01 32 0f0d 01 33"), "Headers Frame with a malformed content-length."},
      {Head(1) + Head(1), "a second status."},
      {Frame(kHeaders, kEndHeaders, 1, Bytes("88 00 0178 03 610a62")), "a malformed field."},
      // Only a trailer, which ends the stream, comes without a status.
      {Frame(kHeaders, kEndHeaders, 1, Bytes("0f0d 01 30")) + Head(1), "Headers Frame without a status."},
      {Frame(kHeaders, kEndHeaders | kEndStream, 1, Bytes("00 0174 0176")), "Headers Frame without a status."},
      {Head(1) + Frame(kHeaders, kEndHeaders, 1, Bytes("00 0174 0176")) + Frame(kData, kEndStream, 1, "c"),
       "a trailer that does not end the stream."},
      {Update(1, "7fff0001"), "WindowUpdate Frame that takes the stream's window beyond 2147483647.", 3},
      // Names are lower case, without blanks, controls or colons (RFC 9113, 8.2.1).
      {Frame(kHeaders, kEndHeaders, 1, Bytes("88 00 0158 0179")), "a malformed field."},
      {Frame(kHeaders, kEndHeaders, 1, Bytes("88 00 03612062 0179")), "a malformed field."},
      {Frame(kHeaders, kEndHeaders, 1, Bytes("88 00 03613a62 0179")), "a malformed field."},
      {Frame(kHeaders, kEndHeaders, 1, Bytes("88 00 0261ff 0179")), "a malformed field."},
      {Frame(kHeaders, kEndHeaders, 1, Bytes("88 00 02613a 0179")), "a malformed field."},
      // A length that comes before the status is that of the final head, too.
      {Frame(kHeaders, kEndHeaders, 1, Bytes("0f0d 01 32 88")) + Frame(kData, kEndStream, 1, "abc"),
       "a misplaced pseudo-header."},
      {Frame(kHeaders, kEndHeaders, 1, Bytes("88 84")), "a misplaced pseudo-header."},
      {Head(1) + Frame(kHeaders, kEndHeaders | kEndStream, 1, "\x84"), "a misplaced pseudo-header."},
      {Frame(kHeaders, kEndHeaders, 1, Bytes("88 0f2a 07 6368756e6b6564")), "a connection-specific field."},
      {Frame(kHeaders, kEndHeaders, 1, Bytes("88 00 0a636f6e6e656374696f6e 05636c6f7365")),
       "a connection-specific field."},
      {Frame(kHeaders, kEndHeaders, 1, Bytes("88 00 027465 04677a6970")), "a connection-specific field."},
      // An interim head is followed by another.
      {Frame(kHeaders, kEndHeaders | kEndStream, 1, Bytes("08 03 313033")), "an interim head that ends the stream."},
  };
  for (const Case& test : kCases) {
    Http2Recorder client;
    Start(client);
    INFO(ToHex(AsBytes(test.wire)));
    CHECK_EQ(client.Receive(test.wire).Code(), test.code);
    CHECK(client.errors.ErrorText().ends_with(test.textEnd));
    // Wires that go on after the fault carry the data c, and none of it may reach the answer once
    // the stream has been given up.
    CHECK_FALSE(client.answer.ends_with("c"));
    // The RST_STREAM is all that goes out. Without a GOAWAY the connection is not spent, in
    // contrast to the violations of the test above.
    CheckSent(client, StreamReset(test.code));
    CHECK_FALSE(client.connection.IsSpent());
  }

  // The status is judged as in HTTP/1.x, with the same failure; HTTP/2 has no 101 either (RFC 9113, 8.6).
  for (const std::string_view status : {"313031", "3230", "32303030", "323078", "303939", "393939", "363030"}) {
    Http2Recorder client;
    Start(client);
    // 08 is a literal without indexing with the name of static entry 8, :status. Its length is one
    // hex digit, which holds while a status has fewer than ten characters: 313031 becomes 08 03
    // 313031, or 101. The valid head and the data that follow must be ignored.
    const std::string wire =
        Frame(kHeaders, kEndHeaders, 1, Bytes("08 0" + std::to_string(status.size() / 2) + std::string(status))) +
        Head(1) + Frame(kData, kEndStream, 1, "c");
    INFO(status);
    // The caller gets the HTTP protocol failure and not the HTTP/2 one, though the peer still sees
    // PROTOCOL_ERROR in the RST_STREAM.
    CHECK_EQ(client.Receive(wire), kHttpProtocolError);
    CHECK_EQ(client.errors.ErrorText(), "HTTP protocol error. The status of the response is malformed.");
    CHECK_EQ(client.answer, "");
    CheckSent(client, StreamReset(1));
  }
  // A list of equal lengths is one length, as in HTTP/1.x.
  {
    Http2Recorder client;
    Start(client);
    // The value is the text "2, 2", which is handed on as it came, while the count of the body
    // uses the single length 2.
    CHECK_OK(client.Receive(Sized("0f0d 04 322c2032") + Frame(kData, kEndStream, 1, "ab")));
    CHECK_EQ(client.answer, ":status=200;content-length=2, 2;|ab$");
  }

  // Nothing of a malformed block is handed on, such as a cookie before the fault.
  Http2Recorder client;
  Start(client);
  // 0f28 is static entry 15 + 40 = 55, set-cookie, here with a=b. It is well formed and decoded
  // before the bad content-length, so fields must be held back until the whole block has been
  // judged.
  CHECK_EQ(client.Receive(Frame(kHeaders, kEndHeaders, 1, Bytes("88 0f28 03 613d62 0f0d 01 78"))), kHttp2ProtocolError);
  CHECK_EQ(client.answer, "");
}

TEST_CASE("HTTP/2 fails at once a request that a GOAWAY says was not processed") {
  // The payload is the last stream the server has handled, followed by error code 2,
  // INTERNAL_ERROR.
  const auto goAway = [](std::string_view lastStream) {
    return Frame(kGoAway, 0, 0, Bytes(std::string(lastStream) + "00000002"));
  };
  Http2Recorder client;
  Start(client);
  // The last stream 0 lies below the request's stream 1, so the request fails. The complete answer
  // behind the GOAWAY in the same bytes is not handed on.
  CHECK_EQ(client.Receive(goAway("00000000") + Head(1, kEndStream)), kHttp2RequestRefused);
  CHECK_EQ(client.errors.ErrorText(),
           "HTTP/2 GOAWAY: the server did not process the request. The endpoint encountered an unexpected internal "
           "error. Error code 0x2 (INTERNAL_ERROR).");
  CHECK_EQ(client.answer, "");
  CheckSent(client, "");  // It breaks no rule.
  CHECK(client.connection.IsSpent());

  // A request that the server has kept goes on.
  Http2Recorder kept;
  Start(kept);
  // Here the last stream equals the request's, which counts as handled: the answer is still taken
  // to its end.
  CHECK_OK(kept.Receive(goAway("00000001") + Head(1, kEndStream)));
  CHECK_EQ(kept.answer, ":status=200;|$");
  // With none under way, there is nothing to fail.
  Http2Recorder idle;
  Start(idle);
  CHECK_OK(idle.Receive(Head(1, kEndStream)));
  CHECK_OK(idle.connection.CloseStream());
  CHECK_OK(idle.Receive(goAway("00000000")));
  // Even without a request to fail, the GOAWAY leaves the connection spent.
  CHECK(idle.connection.IsSpent());
}

TEST_CASE("HTTP/2 holds a body to its content-length only where the answer has one") {
  // An answer to HEAD and the statuses 204 (0x89) and 304 (0x8b) have no body, whatever their
  // content-length says. The length of 3 with no data must not count as a body cut short.
  const std::pair<std::string_view, std::string> kCases[] = {
      {"HEAD", Sized("0f0d 01 33", kEndStream)},
      {"GET", Frame(kHeaders, kEndHeaders | kEndStream, 1, Bytes("89 0f0d 01 33"))},
      {"GET", Frame(kHeaders, kEndHeaders | kEndStream, 1, Bytes("8b 0f0d 01 33"))},
  };
  for (const auto& [method, wire] : kCases) {
    Http2Recorder client;
    REQUIRE_OK(client.Request(true, {":method", method}));
    CHECK_OK(client.Receive(wire));
    CHECK(client.answer.ends_with("content-length=3;|$"));
  }
}

TEST_CASE("HTTP/2 ends the connection at the header of a frame above its frame size") {
  // Only the 9 header bytes are fed in. The refusal has to come from the length field, before any
  // payload is awaited, and it holds for unknown types too.
  const std::pair<std::string, std::string> kCases[] = {
      {Frame(kData, 0, 1, std::string(16385, 'x')).substr(0, Http2Frame::kHeaderLength),
       "DataFrame with payloadLen 16385"},
      {Bytes("ffffff 0a 00 00000000"), "UnKnownFrame with payloadLen 16777215"},
  };
  for (const auto& [header, text] : kCases) {
    Http2Recorder client;
    Start(client);
    CHECK_EQ(client.Receive(header), kHttp2FrameSizeError);
    CHECK_EQ(client.errors.ErrorText(), "FRAME_SIZE_ERROR: Receive " + text + " more than 16384.");
    CheckSent(client, Frame(kGoAway, 0, 0, Bytes("00000000 00000006")));
    CHECK(client.connection.IsSpent());
  }
}

TEST_CASE("HTTP/2 takes only so many header fields for one request, however they are packed") {
  // A field of 4000 bytes enters the table, where the single byte 0xBE names it again.
  const std::string large = Frame(kHeaders, kEndHeaders, 1, Bytes("88 40 0178 7fa11e") + std::string(4000, 'a'));
  const auto repeats = [](uint32_t streamId, size_t count) {
    return Frame(kHeaders, kEndHeaders, streamId, std::string(count, '\xBE'));
  };
  std::string fragment;  // Size updates, which decode to nothing.
  // No frame here sets END_HEADERS, so the block stays open across both halves of the last case.
  // The bytes of the fragments must count by themselves, as waiting for decoded fields would let
  // them grow without end.
  for (int count = 0; count < 10; ++count) fragment += Frame(kContinuation, 0, 1, std::string(15000, '\x20'));
  // The first part of each pair must pass and the second must go beyond the limit. With the
  // trailer, 61 copies of the large field are taken and 10 more are not, so the limit lies between
  // the two.
  const std::pair<std::string, std::string> kCases[] = {
      {large, repeats(3, 100)},
      // Blocks for other streams are decoded too, and count with the request's.
      {large, repeats(3, 30) + repeats(5, 30) + repeats(2, 30)},
      // A trailer counts as well.
      {large + Frame(kHeaders, kEndHeaders | kEndStream, 1, std::string(60, '\xBE')), repeats(1, 10)},
      {Frame(kHeaders, 0, 1) + fragment, fragment},
  };
  for (const auto& [taken, refused] : kCases) {
    Http2Recorder client;
    Start(client);
    CHECK_OK(client.Receive(taken));
    CHECK_EQ(client.Receive(refused), kHttp2ProtocolError);
    // The text tells this failure from others with the same code, such as a frame on a stream that
    // is already closed.
    CHECK(client.errors.ErrorText().ends_with("too large."));
  }
}

TEST_CASE("HTTP/2 fills its receive windows once they are half used") {
  Http2Recorder client;
  client.settings.HTTP2LocalWindowSize = 100;
  Start(client);
  client.settings.HTTP2LocalWindowSize = 1 << 20;  // The server knows nothing of this.
  // 48 of 100 bytes leave 52, more than half, so nothing is sent yet.
  CHECK_OK(client.Receive(Head(1) + Frame(kData, 0, 1, std::string(48, 'x'))));
  CheckSent(client, "");
  // One byte of padding length and one of padding count against the window, though they carry no
  // data. They bring it to 50, and the update adds 0x32 = 50 to make it 100 again.
  CHECK_OK(client.Receive(Frame(kData, kPadded, 1, Bytes("01 00"))));
  CheckSent(client, Update(1, "00000032"));
  // Stream 9 counts only toward the connection. Its window of 65535 + 100 loses the 50 bytes of
  // stream 1 and these 65535, which leaves 50. The earlier frames leave more than that, so a
  // single update of 50 follows the last.
  for (const size_t length : {16384, 16384, 16384, 16383})
    CHECK_OK(client.Receive(Frame(kData, 0, 9, std::string(length, 'x'))));
  CheckSent(client, Update(0, "00000032"));
}

TEST_CASE("HTTP/2 keeps a body within the peer's frame size and both its windows") {
  Http2Recorder client;
  Start(client, false);
  const std::string whole(70000, 'x');
  ByteView body = AsBytes(whole);
  // Sends until the body is used up or a window is empty, and returns the payload length of each
  // frame. SendData shortens body by what it has sent, so the next call of the lambda goes on from
  // there.
  const auto sendsAfter = [&](const std::string& wire) {
    CHECK_OK(client.Receive(wire));
    std::vector<size_t> lengths;
    while (!body.empty() && !client.connection.IsBlocked()) {
      client.sent.clear();
      REQUIRE_OK(client.connection.SendData(body, true, 1000));
      lengths.push_back(client.sent.size() - Http2Frame::kHeaderLength);
      // Byte 4 of the frame is its flags. END_STREAM may appear only on the frame that takes the
      // last of the body, although the caller asks for the end on each call.
      CHECK_EQ(client.sent[4], body.empty() ? kEndStream : 0);
    }
    return lengths;
  };
  using Lengths = std::vector<size_t>;
  // The stream's window of 0x4e20 = 20000 splits into a full frame of 16384 and the 3616 left
  // over.
  CHECK(sendsAfter(Settings("0004 00004e20")) == Lengths{16384, 3616});
  // The initial size falls from 20000 to 0 after 20000 bytes were sent, which takes the window to
  // -20000. The update only brings it back to 0, and the one for stream 3 does not help stream 1.
  CHECK(sendsAfter(Settings("0004 00000000") + Update(1, "00004e20") + Update(3, "00010000")).empty());
  // Now the connection is the tighter bound: 65535 - 20000 = 45535 bytes, sent as 32768 and 12767
  // under the new frame size.
  CHECK(sendsAfter(Settings("0005 00008000") + Update(1, "00010000")) == Lengths{32768, 12767});
  // The stream still has 65536 - 45535 = 20001 bytes of window, so the larger connection window
  // lets the last 4465 out.
  CHECK(sendsAfter(Update(0, "00010000")) == Lengths{4465});
  CHECK_EQ(client.progress, 70000);
  CHECK_EQ(client.connection.SendData(body, true, 1000), kHttp2ProtocolError);
  CHECK_EQ(client.errors.ErrorText(), "PROTOCOL_ERROR: Send Data Frame with error state HALFCLOSED_LOCAL.");
}

TEST_CASE("HTTP/2 moves only an open stream's window when the initial size changes") {
  Http2Recorder client;
  Start(client);
  // A finished stream whose window reached the largest size leaves nothing to move.
  CHECK_OK(client.Receive(Update(1, "7fff0000") + Head(1, kEndStream)));
  CHECK_OK(client.connection.CloseStream());
  CHECK_OK(client.Receive(Settings("0004 00010000")));
  CHECK_FALSE(client.connection.IsSpent());
  REQUIRE_OK(client.Request(false));
  // The new stream starts with 65536, and 0x7ffeffff takes it to exactly 2147483647. One more
  // through the initial size overflows it, which shows that an open stream does move.
  CHECK_OK(client.Receive(Update(3, "7ffeffff")));
  CHECK_EQ(client.Receive(Settings("0004 00010001")), kHttp2FlowControlError);
}

TEST_CASE("HTTP/2 reads stream identifiers and window increments without their reserved bit") {
  Http2Recorder client;
  Start(client, false);
  // With the top bit dropped, each identifier is stream 1 and the increment is 1. The stream's
  // window was set to 0 just before, so it is now one byte wide.
  CHECK_OK(client.Receive(Settings("0004 00000000") + Update(0x80000001, "80000001") +
                          Frame(kHeaders, kEndHeaders, 0x80000001, "\x88")));
  CHECK_EQ(client.answer, ":status=200;|");
  ByteView body = AsBytes("abc");
  // One byte of window lets only the a out. The connection's window is then 65534, so the
  // increment 0x7fff0001 further down brings it to exactly 2147483647.
  REQUIRE_OK(client.connection.SendData(body, true, 100));
  CHECK_EQ(AsText(body), "bc");
  // A window may reach the largest size, but not go beyond it.
  CHECK_OK(client.Receive(Update(0, "7fff0001") + Update(1, "7fffffff")));
}

TEST_CASE("HTTP/2 never puts a reply in the middle of a frame or of a header block") {
  Http2Recorder client;
  // Sent ahead of the request, so that the ping below arrives during the request's own frames and
  // not during the preface.
  REQUIRE_OK(client.connection.SendPreface());
  client.sent.clear();
  const auto ping = [&] { CHECK_OK(client.Receive(Frame(kPing, 0, 0, "12345678"))); };
  const std::string pong = Frame(kPing, kAck, 0, "12345678");

  client.duringSend = ping;
  const std::string value(16384, '&');  // Its code is the byte 0xf8.
  // The Huffman length ff817f is 127 + 1 + 127 * 128 = 16384. With the name byte and the 3 length
  // bytes the block has 16388 bytes, 4 more than a frame holds, so a CONTINUATION is needed and
  // the ping arrives before the block is complete.
  CHECK_OK(client.Request(false, {"accept", value}));
  CheckSent(client, Frame(kHeaders, 0, 1, Bytes("53 ff817f") + std::string(16380, '\xf8')) +
                        Frame(kContinuation, kEndHeaders, 1, Bytes("f8f8f8f8")) + pong);

  client.duringSend = ping;
  ByteView body = AsBytes("abcdef");
  CHECK_OK(client.connection.SendData(body, true, 2));
  // The reply follows the complete DATA frame. Between header and payload, the peer would read it
  // as body.
  CheckSent(client, Frame(kData, kEndStream, 1, "abcdef") + pong);
}

TEST_CASE("HTTP/2 keeps only so many replies waiting while a send is under way") {
  for (const std::string& asking : {Frame(kPing, 0, 0, "12345678"), Settings("")}) {
    Http2Recorder client;
    REQUIRE_OK(client.connection.SendPreface());
    client.sent.clear();
    std::string flood;
    // 10000 requests for a reply, as PING in one round and as SETTINGS in the other, so that both
    // kinds are held to the limit.
    for (int count = 0; count < 10000; ++count) flood += asking;
    Status during;
    std::string text;
    client.duringSend = [&] {
      during = client.Receive(flood);
      // Copied inside the callback, while it is the failure of this Receive that the recorder
      // holds.
      text = client.errors.ErrorText();
    };
    CHECK_OK(client.Request(false));
    CHECK_EQ(during, kHttp2EnhanceYourCalm);
    CHECK_EQ(text, "ENHANCE_YOUR_CALM: Receive more frames that ask for a reply than can wait.");
    CHECK(client.connection.IsSpent());
    CHECK(client.sent.ends_with(GoAway(0xb)));
    // All the replies would take 170000 bytes for PING and 90000 for SETTINGS, so this bound
    // proves that they were not all stored.
    CHECK_LT(client.sent.size(), 70000);

    // Between sends the replies leave at once, however many are asked for.
    Http2Recorder patient;
    Start(patient);
    CHECK_OK(patient.Receive(flood));
    // Each reply is as long as the frame that asked for it, 17 bytes or 9, so equal sizes mean
    // that none was dropped.
    CHECK_EQ(patient.sent.size(), flood.size());

    // A peer that reads nothing is told to stop just the same, and no reply waits for it where bytes are received.
    Http2Recorder deaf;
    Start(deaf);
    // The transport now takes no bytes at all, so replies pile up even though no send is under
    // way. The GOAWAY cannot leave either, but the connection must still count as spent.
    deaf.room = 0;
    CHECK_EQ(deaf.Receive(flood), kHttp2EnhanceYourCalm);
    CHECK_EQ(deaf.sent, "");
    CHECK(deaf.connection.IsSpent());
  }
}

TEST_CASE("HTTP/2 sends the replies that the transport could not take in the next wait, where it left off") {
  Http2Recorder client;
  Start(client);
  client.room = 5;
  // The transport takes 5 bytes, which cuts the first reply inside its 9-byte header. Receive
  // still succeeds and keeps the rest.
  CHECK_OK(client.Receive(Frame(kPing, 0, 0, "12345678") + Settings("")));
  const std::string replies = Frame(kPing, kAck, 0, "12345678") + Frame(kSettings, kAck, 0);
  CHECK_EQ(client.sent, replies.substr(0, 5));
  client.room = SIZE_MAX;
  // Goes on at the sixth byte. Starting the reply again would put a second header inside the first
  // frame and shift all that follows.
  CHECK_OK(client.connection.SendWaitingFrames());
  CHECK_EQ(client.sent, replies);
  // And before any frame of the connection's own.
  client.room = 3;
  CHECK_OK(client.Receive(Frame(kPing, 0, 0, "abcdefgh")));
  // CloseStream has a frame of its own to send, but the reply is already partly out, so its
  // remaining 14 bytes go first.
  CHECK_OK(client.connection.CloseStream());
  CHECK_EQ(client.sent, replies + Frame(kPing, kAck, 0, "abcdefgh") + Frame(kRstStream, 0, 1, Bytes("00000008")));
}

TEST_CASE("HTTP/2 pings after each interval of silence, and notes a GOAWAY") {
  Http2Recorder client;
  client.settings.HTTP2KeepaliveInterval = 30;
  // The clock counts milliseconds and passes 2^32 within the fifth second, so the test also covers
  // an interval measured across the wrap.
  client.now = 0xFFFFF000;
  Start(client);
  for (int second = 1; second <= 100; ++second) {
    client.now += 1000;
    // Any frame from the server ends the silence, so the wait starts anew at second 50.
    if (second == 50) CHECK_OK(client.Receive(Frame(kPing, kAck, 0, "12345678")));
    CHECK_OK(client.connection.CheckKeepAlive());
  }
  // The payload is the clock in hex digits. 0x6918 = 26904 is 31000 - 4096, second 31, and 0x12C68
  // = 76904 is second 81, which is 50 + 31: a ping goes out once more than 30 seconds have passed.
  CheckSent(client, Frame(kPing, 0, 0, "00006918") + Frame(kPing, 0, 0, "00012C68"));

  CHECK_FALSE(client.connection.IsSpent());
  // The last stream is 1, so the request under way does not fail. The GOAWAY is only logged and
  // marks the connection as spent.
  CHECK_OK(client.Receive(Frame(kGoAway, 0, 0, Bytes("00000001 00000002"))));
  CHECK(client.connection.IsSpent());
  CHECK_EQ(client.log,
           "HTTP/2 GOAWAY frame received. (Error: 0x2 (INTERNAL_ERROR)-The endpoint encountered an unexpected internal "
           "error.)\n");
}

}  // namespace
}  // namespace tamble
