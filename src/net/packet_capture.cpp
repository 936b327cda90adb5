#include "net/packet_capture.h"

#include "framework/vector.h"

namespace tamble {
namespace {

constexpr const char* kCaptureLibrary = "wpcap.dll";
constexpr const char* kIpHelperLibrary = "iphlpapi.dll";

template <class Pointer>
void Bind(HMODULE library, const char* name, Pointer& function) {
  function = reinterpret_cast<Pointer>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

uint32_t ParseAddress(const IP_ADDRESS_STRING& text) { return ntohl(inet_addr(text.String)); }

/// Where the capture library explains a failure.
struct ErrorBuffer {
  std::string_view Text() const { return {text, strnlen(text, sizeof(text) - 1)}; }
  char text[PacketCaptureApi::kErrorSize] = "";
};

}  // namespace

#define TAMBLE_BIND(library, function) Bind(library, #function, api.function)
#define TAMBLE_REQUIRE(library, function) TRY(Require(api.function != nullptr, #function, library))

Status PacketCapture::LoadPacketCapture() {
  if (api.pcap_findalldevs_ex == nullptr) {
    TRY(Open(captureLibrary, kCaptureLibrary));
    TAMBLE_BIND(captureLibrary, pcap_findalldevs_ex);
    TAMBLE_BIND(captureLibrary, pcap_freealldevs);
    TAMBLE_BIND(captureLibrary, pcap_open);
    TAMBLE_BIND(captureLibrary, pcap_sendpacket);
    TAMBLE_BIND(captureLibrary, pcap_close);
  }
  if (api.GetAdaptersInfo == nullptr) {
    TRY(Open(ipHelperLibrary, kIpHelperLibrary));
    TAMBLE_BIND(ipHelperLibrary, SendARP);
    TAMBLE_BIND(ipHelperLibrary, GetAdaptersInfo);
  }

  // All at once, so that nothing is opened that could not be closed.
  TAMBLE_REQUIRE(kCaptureLibrary, pcap_findalldevs_ex);
  TAMBLE_REQUIRE(kCaptureLibrary, pcap_freealldevs);
  TAMBLE_REQUIRE(kCaptureLibrary, pcap_open);
  TAMBLE_REQUIRE(kCaptureLibrary, pcap_sendpacket);
  TAMBLE_REQUIRE(kCaptureLibrary, pcap_close);
  TAMBLE_REQUIRE(kIpHelperLibrary, SendARP);
  TAMBLE_REQUIRE(kIpHelperLibrary, GetAdaptersInfo);
  return kOk;
}

#undef TAMBLE_BIND
#undef TAMBLE_REQUIRE

Status PacketCapture::Open(HMODULE& library, const char* name) {
  if (library == nullptr) library = LoadLibraryA(name);
  return library != nullptr ? kOk : SetPacketCaptureError({"Failed to load library '", name, "'."});
}

Status PacketCapture::Require(bool present, std::string_view function, std::string_view library) {
  if (present) return kOk;
  return SetPacketCaptureError(
      {"Function pointer for '", function, "' is null. Maybe failed to load the library '", library, "'."});
}

void PacketCapture::UnloadPacketCapture() {
  api = {};
  deviceName.Clear();
  for (HMODULE* library : {&captureLibrary, &ipHelperLibrary}) {
    if (*library != nullptr) FreeLibrary(std::exchange(*library, nullptr));
  }
}

Status PacketCapture::SendUdpFrame(const Source& source, uint32_t destination, uint16_t destinationPort,
                                   ByteView payload) {
  TRY(LoadPacketCapture());
  if (payload.size() > kLargestFramePayload) {
    return SetPacketCaptureError({"The sending data is too long, the max lenght is 1472."});  // Deliberate spelling.
  }
  if (deviceName.IsEmpty()) TRY(FindCaptureDevice());

  const bool onLink = ((destination ^ adapter.address) & adapter.mask) == 0;
  std::optional<MacAddress> nextHop = onLink ? ArpLookup(destination) : std::nullopt;
  if (!nextHop) nextHop = adapter.gatewayMac;
  if (!nextHop) return SetPacketCaptureError({"Failed to send ARP with the api 'SendARP'."});

  const FrameEndpoint to{*nextHop, destination, destinationPort};
  const FrameEndpoint from{source.mac.value_or(adapter.mac), source.address != 0 ? source.address : adapter.address,
                           source.port};
  ByteStream frame;
  TRY(BuildUdpFrame(from, to, payload, frame));
  return Transmit(frame.View());
}

Status PacketCapture::FindCaptureDevice() {
  PacketCaptureApi::Device* list = nullptr;
  if (ErrorBuffer error; api.pcap_findalldevs_ex("rpcap://", nullptr, &list, error.text) != 0) {
    return SetPacketCaptureError({error.Text()});
  }

  Status status;
  for (const auto* device = list; device != nullptr && status.Ok() && deviceName.IsEmpty(); device = device->next) {
    status = FindAdapterForDevice(*device);
  }
  if (list != nullptr) api.pcap_freealldevs(list);
  TRY(status);
  return deviceName.IsEmpty() ? SetPacketCaptureError({"No capture device belongs to a network adapter."}) : kOk;
}

// Chooses the device if it has an adapter.
Status PacketCapture::FindAdapterForDevice(const PacketCaptureApi::Device& device) {
  constexpr size_t kMostAdapters = 48;
  Vector<IP_ADAPTER_INFO> adapters;
  TRY(adapters.SetCount(kMostAdapters));
  ULONG size = adapters.View().size_bytes();
  if (api.GetAdaptersInfo(adapters.begin(), &size) != NO_ERROR) {
    return SetPacketCaptureError({"Failed to get adapters information with the api 'GetAdaptersInfo'."});
  }

  for (const IP_ADAPTER_INFO* info = adapters.begin(); info != nullptr; info = info->Next) {
    if (!Contains(device.name, info->AdapterName)) continue;
    adapter.address = ParseAddress(info->IpAddressList.IpAddress);
    adapter.mask = ParseAddress(info->IpAddressList.IpMask);
    std::copy_n(info->Address, adapter.mac.size(), adapter.mac.begin());
    adapter.gatewayMac = ArpLookup(ParseAddress(info->GatewayList.IpAddress));
    return deviceName.AssignString(device.name);
  }
  return kOk;
}

std::optional<MacAddress> PacketCapture::ArpLookup(uint32_t address) const {
  ULONG answer[2] = {};
  MacAddress mac;
  ULONG size = mac.size();
  if (api.SendARP(htonl(address), 0, answer, &size) != NO_ERROR) return std::nullopt;
  std::memcpy(mac.data(), answer, mac.size());
  return mac;
}

Status PacketCapture::Transmit(ByteView frame) {
  constexpr int kSnapshotLength = 65535;
  constexpr int kOpenFlags = 2;
  constexpr int kReadMillis = 1;

  ErrorBuffer error;
  void* handle = api.pcap_open(deviceName.CString(), kSnapshotLength, kOpenFlags, kReadMillis, nullptr, error.text);
  if (handle == nullptr) return SetPacketCaptureError({error.Text()});
  const bool sent = api.pcap_sendpacket(handle, frame.data(), static_cast<int>(frame.size())) == 0;
  api.pcap_close(handle);
  return sent ? kOk : SetPacketCaptureError({"Failed to send packets with the api 'pcap_sendpacket'."});
}

}  // namespace tamble
