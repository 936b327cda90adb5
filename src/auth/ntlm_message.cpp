#include "auth/ntlm_message.h"

namespace tamble::ntlm {

bool MessageReader::IsOfType(MessageType type) const {
  uint32_t number = 0;
  return HasSignature() && ReadUInt32(kTypeOffset, number).Ok() && MessageType{number} == type;
}

Status MessageReader::ReadBytes(size_t offset, size_t count, ByteView& bytes) const {
  TRY(message.CheckRange(offset, count));
  bytes = message.DataFrom(offset).first(count);
  return kOk;
}

Status MessageReader::ReadUInt32(size_t offset, uint32_t& value) const {
  return ByteReader(message.DataFrom(offset)).ReadUInt32Le(value);
}

Status MessageReader::ReadDescriptor(size_t offset, Descriptor& descriptor) const {
  ByteReader in(message.DataFrom(offset));
  TRY(in.ReadUInt16Le(descriptor.length));
  TRY(in.Skip(sizeof(uint16_t)));  // The maximum length, which a receiver must ignore.
  return in.ReadUInt32Le(descriptor.start);
}

Status MessageReader::ReadField(size_t offset, ByteView& payload) const {
  Descriptor descriptor;
  TRY(ReadDescriptor(offset, descriptor));
  return ReadBytes(descriptor.length != 0 ? descriptor.start : 0, descriptor.length, payload);
}

size_t MessageReader::PayloadStart(std::initializer_list<size_t> descriptors) const {
  size_t start = Length();
  for (const size_t offset : descriptors) {
    if (Descriptor field; ReadDescriptor(offset, field).Ok() && field.length != 0) {
      start = std::min<size_t>(start, field.start);
    }
  }
  return start;
}

Status MessageWriter::Start(MessageType type, size_t flagsOffset, uint32_t flags, size_t versionOffset) {
  constexpr uint8_t kRevision = 15;  // All that we tell of our version.
  TRY(message.AssignString(kSignature));
  TRY(message.ResizeZeroed(versionOffset + kVersionSize - 1));
  TRY(message.AppendByte(kRevision));
  TRY(WriteUIntAt(kTypeOffset, static_cast<uint32_t>(type), sizeof(type)));
  return WriteUIntAt(flagsOffset, flags, sizeof(flags));
}

Status MessageWriter::SetPayloadField(size_t offset, ByteView payload) {
  if (payload.empty()) return kOk;
  if (payload.size() > UINT16_MAX) return kOutOfRange;
  const uint64_t descriptor = payload.size() | payload.size() << 16 | uint64_t{message.Length()} << 32;
  TRY(WriteUIntAt(offset, descriptor, kDescriptorSize));
  return message.Append(payload);
}

Status MessageWriter::WriteUIntAt(size_t offset, uint64_t value, size_t width) {
  uint8_t bytes[sizeof(value)];
  StoreLE(value, bytes);
  return message.WriteAt(offset, ByteView(bytes).first(width));
}

Status TargetInfoPair::Read(ByteReader& in) {
  uint16_t length = 0;
  TRY(in.ReadUInt16Le(id));
  TRY(in.ReadUInt16Le(length));
  return in.ReadView(length, value);
}

Status TargetInfoPair::Write(ByteStream& out) const {
  TRY(out.WriteUInt16Le(id));
  TRY(out.WriteUInt16Le(static_cast<uint32_t>(value.size())));
  return out.WriteBytes(value);
}

}  // namespace tamble::ntlm
