#include "net/udp_frame.h"

namespace tamble {
namespace {

constexpr uint16_t kEtherTypeIPv4 = 0x0800;
constexpr uint8_t kProtocolUdp = 17;
constexpr size_t kIPv4HeaderSize = 20;
constexpr size_t kUdpHeaderSize = 8;

/// RFC 1071. `sum` is that of the words which count without being among the bytes.
uint16_t InternetChecksum(ByteView bytes, uint64_t sum = 0) {
  for (size_t i = 0; i < bytes.size(); ++i) sum += i % 2 == 0 ? bytes[i] << 8 : bytes[i];
  while (sum > UINT16_MAX) sum = (sum & UINT16_MAX) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}

Status WriteIPv4Header(uint32_t source, uint32_t destination, size_t udpLength, ByteStream& frame) {
  constexpr uint8_t kVersionAndHeaderWords = 0x45;
  constexpr uint16_t kIdentification = 0x6AA9;
  constexpr uint8_t kTimeToLive = 128;
  constexpr size_t kChecksumOffset = 10;

  const size_t start = frame.Length();
  TRY(frame.WriteByte(kVersionAndHeaderWords));
  TRY(frame.WriteByte(0));  // Type of service.
  TRY(frame.WriteUInt16(static_cast<uint32_t>(kIPv4HeaderSize + udpLength)));
  TRY(frame.WriteUInt16(kIdentification));
  TRY(frame.WriteUInt16(0));  // Flags and fragment offset.
  TRY(frame.WriteByte(kTimeToLive));
  TRY(frame.WriteByte(kProtocolUdp));
  TRY(frame.WriteUInt16(0));
  TRY(frame.WriteUInt32(source));
  TRY(frame.WriteUInt32(destination));
  return frame.PutUInt16At(start + kChecksumOffset, InternetChecksum(frame.DataFrom(start)));
}

Status WriteDatagram(const FrameEndpoint& source, const FrameEndpoint& destination, ByteView payload,
                     ByteStream& frame) {
  constexpr size_t kChecksumOffset = 6;

  const size_t start = frame.Length();
  const auto length = static_cast<uint32_t>(kUdpHeaderSize + payload.size());
  TRY(frame.WriteUInt16(source.port));
  TRY(frame.WriteUInt16(destination.port));
  TRY(frame.WriteUInt16(length));
  TRY(frame.WriteUInt16(0));
  TRY(frame.WriteBytes(payload));

  // RFC 768: the pseudo-header counts too, and a checksum of 0 would mean that there is none.
  const uint64_t pseudoHeader = uint64_t{source.address} + destination.address + kProtocolUdp + length;
  const uint16_t checksum = InternetChecksum(frame.DataFrom(start), pseudoHeader);
  return frame.PutUInt16At(start + kChecksumOffset, checksum != 0 ? checksum : UINT16_MAX);
}

}  // namespace

Status BuildUdpFrame(const FrameEndpoint& source, const FrameEndpoint& destination, ByteView payload,
                     ByteStream& frame) {
  frame.Clear();
  TRY(frame.WriteBytes(destination.mac));
  TRY(frame.WriteBytes(source.mac));
  TRY(frame.WriteUInt16(kEtherTypeIPv4));
  TRY(WriteIPv4Header(source.address, destination.address, kUdpHeaderSize + payload.size(), frame));
  return WriteDatagram(source, destination, payload, frame);
}

}  // namespace tamble
