#pragma once

#include <optional>

#include "framework/component.h"
#include "net/udp_frame.h"
#include "net/winsock.h"

// It needs the Windows headers before it.
#include <iphlpapi.h>

namespace tamble {

/// What raw frames need of wpcap.dll and iphlpapi.dll. A function that a library lacks is null.
struct PacketCaptureApi {
  /// The start of an entry in the library's list of devices.
  struct Device {
    Device* next;
    const char* name;
  };
  /// The size of the buffers into which the library writes why it failed.
  static constexpr size_t kErrorSize = 256;

  int (*pcap_findalldevs_ex)(const char* source, void* login, Device** list, char* error) = nullptr;
  void (*pcap_freealldevs)(Device* list) = nullptr;
  void* (*pcap_open)(const char* name, int snapshotLength, int flags, int readMillis, void* login,
                     char* error) = nullptr;
  int (*pcap_sendpacket)(void* handle, const uint8_t* frame, int size) = nullptr;
  void (*pcap_close)(void* handle) = nullptr;

  decltype(&::SendARP) SendARP = nullptr;
  decltype(&::GetAdaptersInfo) GetAdaptersInfo = nullptr;
};

/// Sends datagrams as whole Ethernet frames, so that their sender can be chosen freely. It loads its libraries and
/// picks its device on first use, and keeps them. A failure is kRawFrameFailed, with its text on the owner.
class PacketCapture {
 public:
  /// Where a frame claims to come from. What is not given, or 0, is the adapter's own.
  struct Source {
    std::optional<MacAddress> mac;
    uint32_t address = 0;
    uint16_t port = 0;
  };

  explicit PacketCapture(Component& owner) : owner(owner) {}
  PacketCapture(const PacketCapture&) = delete;
  PacketCapture& operator=(const PacketCapture&) = delete;
  ~PacketCapture() { UnloadPacketCapture(); }

  Status LoadPacketCapture();
  void UnloadPacketCapture();
  Status SendUdpFrame(const Source& source, uint32_t destination, uint16_t destinationPort, ByteView payload);

  /// A library whose functions are already here is not loaded.
  PacketCaptureApi api;

 private:
  struct Adapter {
    uint32_t address = 0;
    uint32_t mask = 0;
    MacAddress mac{};
    std::optional<MacAddress> gatewayMac;
  };

  Status Open(HMODULE& library, const char* name);
  Status FindCaptureDevice();
  Status FindAdapterForDevice(const PacketCaptureApi::Device& device);
  std::optional<MacAddress> ArpLookup(uint32_t address) const;
  Status Transmit(ByteView frame);
  Status Require(bool present, std::string_view function, std::string_view library);
  Status SetPacketCaptureError(TextPieces text) { return owner.SetError(kRawFrameFailed, text); }

  Component& owner;
  HMODULE captureLibrary = nullptr;
  HMODULE ipHelperLibrary = nullptr;
  /// Empty until a device has been chosen.
  ByteBuffer deviceName;
  Adapter adapter;
};

}  // namespace tamble
