/*
 * Checks how settings are written and read as text such as "KeepAlive=1". The first test parses
 * request strings on their own. The others go through Client, whose Config looks in its own table
 * first and hands the rest to Component, while Ask reads a value back by the same route. Rows that
 * share one object run in order, so a row may rely on what the one before it left.
 */
#include "framework/component.h"
#include "framework/setting.h"
#include "support/test.h"

namespace tamble {
namespace {

enum class Mode { kOff, kOn, kAuto };

struct Proxy {
  Status SetPort(int32_t port) {
    // The check comes before the store, so a refused port such as 70000 leaves the old one in
    // place.
    if (port > 65535) return kOutOfRange;
    Port = port;
    return kOk;
  }
  int32_t Port = 80;
  ByteBuffer20 Host;
};

struct Client : Component {
  Status Config(const ConfigRequest& request, ByteBuffer& result) override {
    // Two keywords may share a member: after "KeepAlive=1", KeepAliveNumber answers "1" where
    // KeepAlive would answer "True". ProxyPort reads the field but writes through SetPort, whose
    // status becomes the result of the request.
    static constexpr Setting<Client> kSettings[] = {
        Flag<&Client::KeepAlive>("KeepAlive"),
        NumericFlag<&Client::KeepAlive>("KeepAliveNumber"),
        Number<&Client::Limit>("Limit"),
        Number<&Client::mode>("Mode"),
        PlainNumber<&Client::CharsetMode>("InheritedMember"),
        Text<kMember<&Client::proxy, &Proxy::Host>>("ProxyHost"),
        Number<kMember<&Client::proxy, &Proxy::Port>, kMember<&Client::proxy, &Proxy::SetPort>>("ProxyPort"),
        {"Echo",
         [](Client&, const ConfigRequest& request, ByteBuffer& result) { return result.AppendInt(request.index); }},
    };
    if (const auto* setting = FindSetting(kSettings, request)) return setting->apply(*this, request, result);
    return Component::Config(request, result);
  }

  // The added 100 shows that the base class's LogLevel setting calls this override: "LogLevel=3"
  // must answer 103.
  void SetLogLevel(int32_t level) override { Component::SetLogLevel(level + 100); }

  std::string Ask(std::string_view keyword) {
    std::string_view result;
    REQUIRE_OK(RunConfig(keyword, result));
    return std::string(result);
  }

  bool KeepAlive = false;
  int64_t Limit = 0;
  Mode mode = Mode::kOff;
  Proxy proxy;
};

TEST_CASE("Config requests are parsed") {
  // Without "=" a request is a query, and without an index its index is -1. Index text that gives
  // no number, such as "a=b", yields 0. An unclosed bracket, as in "Key[1=x", drops the rest and
  // leaves a query.
  const struct {
    std::string_view text, keyword, value, indexText;
    int index;
    bool query;
  } kCases[] = {
      {"", "", "", "", -1, true},
      {"Key ", "Key ", "", "", -1, true},
      {"Key =", "Key ", "", "", -1, false},
      {" key = 3 ", "key", "3", "", -1, false},
      {"Key= \"a b\"  ", "Key", "a b", "", -1, false},
      {"Key=\"", "Key", "", "", -1, false},
      {"Key=a\"b=[c]\"", "Key", "a\"b=[c]\"", "", -1, false},
      {"Key[ 2 ]=x", "Key", "x", "2", 0, false},
      {"Key(12)", "Key", "", "12", 12, true},
      {"Key[a=b]=c", "Key", "c", "a=b", 0, false},
      {"Key[1=x", "Key", "", "", -1, true},
  };
  // One request serves all rows, so Parse must reset each field: the last row expects no value or
  // index text after "Key[a=b]=c" has set both.
  ConfigRequest request;
  for (const auto& c : kCases) {
    CAPTURE(c.text);
    REQUIRE_OK(request.Parse(c.text));
    CHECK(request.keyword.Text() == c.keyword);
    CHECK(request.value.Text() == c.value);
    CHECK(request.indexText.Text() == c.indexText);
    CHECK(request.index == c.index);
    CHECK(request.query == c.query);
  }
}

TEST_CASE("Config sets and answers along the class chain") {
  // The ZeroMemory row changes a process-wide value, which would otherwise leak into later tests.
  const ScopedValue restore(ProcessSettings::ZeroMemory, false);
  const struct {
    std::string_view set, ask, answer;
  } kCases[] = {
      {"keepalive=YES", "KeepAlive", "True"},
      {"KeepAlive=on", "KeepAlive", "False"},
      {"KeepAlive=1", "KeepAliveNumber", "1"},
      {"KeepAlive=2", "KeepAliveNumber", "0"},
      {"Limit=0x10000000000", "Limit", "1099511627776"},
      {"Mode=2", "Mode", "2"},
      {"InheritedMember=true", "CharsetMode", "0"},
      {"ProxyHost=example.com", "ProxyHost", "example.com"},
      {"ProxyPort=8080x", "ProxyPort", "8080"},
      {"Echo=1", "Echo[7]", "7"},
      {"CodePage=0xFDE9", "CodePage", "65001"},
      {"CodePage=yes", "CodePage", "1"},
      {"LogLevel=3", "LogLevel", "103"},
      {"LogDebugOption=-1", "LogDebugOption", "4294967295"},
      {"LastError=abc", "LastError", ""},
      {"ZeroMemory=True", "ZeroMemory", "True"},
  };
  // The client is kept across rows, so "KeepAlive=on" has to turn the True of the row before into
  // False.
  Client client;
  for (const auto& c : kCases) {
    CAPTURE(c.set);
    CHECK_OK(client.RunConfig(c.set));
    CHECK(client.Ask(c.ask) == c.answer);
  }
  CHECK(ProcessSettings::ZeroMemory);
  CHECK(client.RunConfig("ProxyPort=70000") == kOutOfRange);
}

TEST_CASE("An unknown keyword sets the error text and leaves the code") {
  Client client;
  CHECK(client.SetError(kBusy, {"Busy for ", 3, " s, ", Hex(255)}) == kBusy);
  // The old text is a piece of the new one, so SetError must build the new text before it gives up
  // the old.
  CHECK(client.SetError(kBusy, {"Still: ", client.ErrorText()}) == kBusy);
  CHECK(client.Ask("LastError") == "Still: Busy for 3 s, 0xff");

  // Starts with text in it to show that a failed request empties the result.
  std::string_view result = "stale";
  CHECK(client.RunConfig("Nothing", result) == kFailed);
  CHECK(result.empty());
  CHECK(client.ErrorText() == "Unknown config setting.");
  CHECK(client.ErrorCode() == kBusy);
}

}  // namespace
}  // namespace tamble
