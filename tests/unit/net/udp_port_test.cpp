// Raw frames and QOS flows, against scripted function tables. Nothing is sent.

#include "net/udp_port.h"

#include "support/started_socket_library.h"
#include "support/test.h"

namespace tamble {
namespace {

/// What the fakes do and saw.
struct Script {
  std::string failing;
  std::string calls;
  std::vector<uint8_t> frame;
} script;

bool Succeeds(const std::string& call) {
  script.calls += call + " ";
  return call != script.failing;
}

PacketCaptureApi::Device ethernet{nullptr, "rpcap://\\Device\\NPF_{B}"};
PacketCaptureApi::Device dialUp{&ethernet, "rpcap://\\Device\\NPF_Dialup"};

int FindDevices(const char* /*source*/, void* /*login*/, PacketCaptureApi::Device** list, char* error) {
  *list = &dialUp;
  std::strcpy(error, "no driver");  // NOLINT(clang-analyzer-security.insecureAPI.strcpy)
  return Succeeds("find") ? 0 : -1;
}

void* OpenDevice(const char* name, int /*length*/, int /*flags*/, int /*millis*/, void* /*login*/, char* error) {
  CHECK(std::string(name) == ethernet.name);
  std::strcpy(error, "access denied");  // NOLINT(clang-analyzer-security.insecureAPI.strcpy)
  return Succeeds("open") ? &ethernet : nullptr;
}

int SendPacket(void* /*handle*/, const uint8_t* frame, int size) {
  script.frame.assign(frame, frame + size);
  return Succeeds("send") ? 0 : -1;
}

/// Every neighbour but 192.0.2.9 answers, with its IP address at the end of its MAC address.
DWORD WINAPI AnswerArp(IPAddr address, IPAddr /*source*/, void* mac, ULONG* /*size*/) {
  if (address == inet_addr("192.0.2.9") || script.failing == "arp") return ERROR_BAD_NET_NAME;
  std::memcpy(static_cast<uint8_t*>(mac) + 2, &address, sizeof(address));
  return NO_ERROR;
}

ULONG WINAPI ListAdapters(IP_ADAPTER_INFO* list, ULONG* /*size*/) {
  list[0] = {.Next = &list[1], .AdapterName = "{A}"};
  list[1] = {.AdapterName = "{B}",
             .Address = {2, 0, 0, 0, 0, 1},
             .IpAddressList = {.IpAddress = {"192.0.2.1"}, .IpMask = {"255.255.255.0"}},
             .GatewayList = {.IpAddress = {"192.0.2.254"}}};
  return script.failing == "adapters" ? ERROR_NO_DATA : NO_ERROR;
}

struct RawPort : StartedSocketLibrary, UDPPort {
  explicit RawPort(const char* host = "192.0.2.2", const char* mac = "1") {
    script = {};
    capture.api = {FindDevices,
                   [](PacketCaptureApi::Device*) { Succeeds("free"); },
                   OpenDevice,
                   SendPacket,
                   [](void*) { Succeeds("close"); },
                   AnswerArp,
                   ListAdapters};
    REQUIRE_OK(Reset());
    REQUIRE_OK(SetLocalHost("127.0.0.1"));
    REQUIRE_OK(SetRemoteHost(host));
    REQUIRE_OK(SetRemotePort(88));
    REQUIRE_OK(SourceMACAddress.AssignString(mac));
    REQUIRE_OK(SetActive(true));
  }
  using UDPPort::capture;
};

std::string FrameBytes(size_t offset, size_t count) { return ToHex(ByteView(script.frame).subspan(offset, count)); }

TEST_CASE("raw frames: addresses") {
  const struct {
    const char *host, *sourceMac, *sourceIp, *macs, *ips;
  } cases[] = {
      {"192.0.2.2", "1", "", "0000c0000202020000000001", "c0000201c0000202"},
      {"192.0.2.2", "0A0b0c0d0e0f", "203.0.113.7", "0000c00002020a0b0c0d0e0f", "cb007107c0000202"},
      {"192.0.2.9", "1", "", "0000c00002fe020000000001", "c0000201c0000209"},
      {"198.51.100.1", "1", "", "0000c00002fe020000000001", "c0000201c6336401"},
  };
  for (const auto& c : cases) {
    RawPort port(c.host, c.sourceMac);
    REQUIRE_OK(port.SourceIPAddress.AssignString(c.sourceIp));
    REQUIRE_OK(port.SendTo(AsBytes("abc")));
    CHECK(FrameBytes(0, 12) == c.macs);
    CHECK(FrameBytes(26, 8) == c.ips);
    CHECK(LoadBE(FromHex(FrameBytes(34, 4))) == (static_cast<uint32_t>(port.GetLocalPort()) << 16 | 88));
  }
}

TEST_CASE("raw frames: the device is chosen once, and a frame is never fragmented") {
  RawPort port;
  CHECK_OK(port.SendTo(AsBytes("abc")));
  CHECK_OK(port.SendTo(std::vector<uint8_t>(1472)));
  CHECK(script.frame.size() == 1514);
  CHECK(port.SendTo(std::vector<uint8_t>(1473)) == kRawFrameFailed);
  CHECK(port.ErrorText() == "The sending data is too long, the max lenght is 1472.");
  CHECK(script.calls == "find free open send close open send close ");
}

TEST_CASE("raw frames: every failure is reported, and releases what was opened") {
  const struct {
    const char *failing, *calls, *text;
  } cases[] = {
      {"find", "find ", "no driver"},
      {"adapters", "find free ", "Failed to get adapters information with the api 'GetAdaptersInfo'."},
      {"arp", "find free ", "Failed to send ARP with the api 'SendARP'."},
      {"open", "find free open ", "access denied"},
      {"send", "find free open send close ", "Failed to send packets with the api 'pcap_sendpacket'."},
  };
  for (const auto& c : cases) {
    RawPort port;
    script.failing = c.failing;
    CHECK(port.SendTo(AsBytes("abc")) == kRawFrameFailed);
    CHECK(port.ErrorText() == c.text);
    CHECK(script.calls == c.calls);
  }

  RawPort port;
  port.capture.api.pcap_close = nullptr;
  CHECK(port.SendTo(AsBytes("abc")) == kRawFrameFailed);
  CHECK(port.ErrorText() == "Function pointer for 'pcap_close' is null. Maybe failed to load the library 'wpcap.dll'.");
  CHECK(script.calls.empty());
}

TEST_CASE("raw frames: no IPv4 destination, no frame") {
  RawPort port("");
  CHECK(port.SendTo(AsBytes("abc")) == kRawFrameFailed);
  REQUIRE_OK(port.RunConfig("UseIPv6=True"));
  REQUIRE_OK(port.SetRemoteHost("::1"));
  CHECK(port.SendTo(AsBytes("abc")) == kRawFrameFailed);
  CHECK(script.calls.empty());
}

// Options.

TEST_CASE_FIXTURE(StartedSocketLibrary,
                  "UDP options clear the error, and a broken socket gives its error for the port") {
  struct Port : UDPPort {
    using UDPPort::socket;
  } port;
  REQUIRE_OK(port.Reset());
  REQUIRE_OK(port.SetLocalHost("127.0.0.1"));
  Status (*const kSetters[])(Port&) = {[](Port& it) { return it.SetTypeOfService(0); },
                                       [](Port& it) { return it.SetTimeToLive(9); },
                                       [](Port& it) { return it.SetDontRoute(false); }};
  for (const bool active : {false, true}) {
    REQUIRE_OK(port.SetActive(active));
    for (const auto set : kSetters) {
      port.SetError(kFailed, "earlier").Ignore();
      CHECK_OK(set(port));
      CHECK(port.ErrorText().empty());
      CHECK(port.ErrorCode() == kOk);
    }
  }
  closesocket(port.socket.Handle());  // Behind its back, so that getsockname fails.
  CHECK(port.GetLocalPort() == WSAENOTSOCK);
}

// QOS.

BOOL WINAPI CreateQos(QosApi::Version* /*version*/, HANDLE* handle) {
  *handle = &script;
  return Succeeds("create");
}
BOOL WINAPI CloseQos(HANDLE /*handle*/) { return Succeeds("close"); }
BOOL WINAPI AddToFlow(HANDLE /*handle*/, SOCKET /*socket*/, const sockaddr* /*to*/, int type, DWORD /*flags*/,
                      QosApi::FlowId* flow) {
  CHECK(std::exchange(*flow, 7) == 0);
  return Succeeds("add" + std::to_string(type));
}
BOOL WINAPI RemoveFromFlow(HANDLE /*handle*/, SOCKET socket, QosApi::FlowId flow, DWORD /*flags*/) {
  u_long waiting = 0;
  CHECK(ioctlsocket(socket, FIONREAD, &waiting) == 0);  // Still open.
  return Succeeds("remove" + std::to_string(flow));
}
BOOL WINAPI SetFlow(HANDLE /*handle*/, QosApi::FlowId /*flow*/, int /*operation*/, ULONG /*size*/, void* value,
                    DWORD /*flags*/, OVERLAPPED* /*overlapped*/) {
  return Succeeds("dscp" + std::to_string(*static_cast<DWORD*>(value)));
}

TEST_CASE_FIXTURE(StartedSocketLibrary, "qos: a flow lasts as long as its socket") {
  QosApi::QOSCreateHandle = CreateQos;
  QosApi::QOSCloseHandle = CloseQos;
  QosApi::QOSAddSocketToFlow = AddToFlow;
  QosApi::QOSRemoveSocketFromFlow = RemoveFromFlow;
  QosApi::QOSSetFlow = SetFlow;

  const struct {
    int32_t type, dscp;
    const char* failing;
    Status status;
    const char *text, *calls;
  } cases[] = {
      {0, 0, "", kOk, "", ""},
      {4, 0, "", kOk, "", "create add4 remove7 add4 remove7 close "},
      {4, 0, "add4", kQosRefused, "Could not set QOS parameters on socket (error 0x", "create add4 add4 close "},
      {0, 46, "dscp46", kQosRefused, "Could not set QOS DSCP Value on socket (error 0x",
       "create add0 dscp46 remove7 add0 dscp46 remove7 close "},
  };
  for (const auto& c : cases) {
    script = {.failing = c.failing};
    {
      UDPPort port;
      REQUIRE_OK(port.Reset());
      port.QOSTrafficType = c.type;
      port.QOSDSCPValue = c.dscp;
      REQUIRE_OK(port.SetUseConnection(true));
      REQUIRE_OK(port.SetRemoteHost("127.0.0.1"));
      REQUIRE_OK(port.SetRemotePort(9));
      CHECK(port.SetActive(true) == c.status);
      CHECK_OK(port.SetActive(false));
      CHECK(port.SetActive(true) == c.status);
      CHECK(port.ErrorText().starts_with(c.text));
    }
    CHECK(script.calls == c.calls);
  }
}

TEST_CASE_FIXTURE(StartedSocketLibrary, "a system without getaddrinfo is told apart from a failed lookup") {
  const auto bound = SocketLibrary::getaddrinfo;
  SocketLibrary::getaddrinfo = nullptr;
  UDPPort port;
  port.UseGetAddrInfo = true;
  CHECK_EQ(port.SetRemoteHost("host.invalid"), kFailed);
  CHECK(port.ErrorText() == "Initialization failed. Call StaticInit before attempting this operation.");
  SocketLibrary::getaddrinfo = bound;
}

}  // namespace
}  // namespace tamble
