#include "tls/extensions.h"

#include "tls/name_list.h"

namespace tamble {
namespace {

constexpr uint8_t kHostNameType = 0;
constexpr uint8_t kUncompressedPointsOnly[] = {1, 0};
constexpr uint8_t kPskWithKeyExchangeOnly[] = {1, 1};
constexpr size_t kMaxProtocolNameLength = 255;

}  // namespace

Status ReadExtensions(ByteReader& in, ByteView& block) {
  TRY(in.ReadVector16(block));
  return ForEachExtension(block, [](ExtensionType, ByteView) { return kOk; });
}

std::optional<ByteView> FindExtension(ByteView block, ExtensionType type) {
  std::optional<ByteView> found;
  ForEachExtension(block, [&](ExtensionType candidate, ByteView body) {
    if (candidate == type && !found) found = body;
    return kOk;
  }).Ignore();
  return found;
}

bool HasRepeatedExtension(ByteView block) {
  CodeSet seen;
  bool repeated = false;
  ForEachExtension(block, [&](ExtensionType type, ByteView) {
    repeated = SeenBefore(seen, static_cast<uint16_t>(type)) || repeated;
    return kOk;
  }).Ignore();
  return repeated;
}

Status WriteExtension(ByteStream& out, ExtensionType type, ByteView body) {
  return WriteExtension(out, type, [&] { return out.WriteBytes(body); });
}

Status ReadUInt16Body(ByteView body, uint16_t& value) {
  ByteReader in(body);
  TRY(in.ReadUInt16(value));
  return ExpectEnd(in);
}

Status ReadVector8Body(ByteView body, ByteView& content) {
  ByteReader in(body);
  TRY(in.ReadVector8(content));
  return ExpectEnd(in);
}

Status ReadVector16Body(ByteView body, ByteView& content) {
  ByteReader in(body);
  TRY(in.ReadVector16(content));
  return ExpectEnd(in);
}

Status ReadCodeListExtension(ByteView block, ExtensionType type, CodeList& codes) {
  codes.Clear();
  const std::optional<ByteView> body = FindExtension(block, type);
  return body ? ReadCodeList(*body, codes) : kOk;
}

Status WriteUInt16Extension(ByteStream& out, ExtensionType type, uint16_t value) {
  return WriteExtension(out, type, [&] { return out.WriteUInt16(value); });
}

Status WriteCodeListExtension(ByteStream& out, ExtensionType type, const CodeList& codes, size_t lengthWidth) {
  return WriteExtension(out, type, [&] { return WriteCodeList(out, codes, lengthWidth); });
}

Status WriteServerName(ByteStream& out, ByteView host) {
  return WriteExtension(out, ExtensionType::kServerName, [&] {
    return out.WriteNested(2, [&] {
      TRY(out.WriteByte(kHostNameType));
      return out.WriteVector16(host);
    });
  });
}

Status WriteEcPointFormats(ByteStream& out) {
  return WriteExtension(out, ExtensionType::kEcPointFormats, kUncompressedPointsOnly);
}

Status WritePskKeyExchangeModes(ByteStream& out) {
  return WriteExtension(out, ExtensionType::kPskKeyExchangeModes, kPskWithKeyExchangeOnly);
}

Status WriteRenegotiationInfo(ByteStream& out, ByteView verifyData) {
  return WriteExtension(out, ExtensionType::kRenegotiationInfo, [&] { return out.WriteVector8(verifyData); });
}

Status WriteAlpn(ByteStream& out, std::string_view protocols) {
  return WriteExtension(out, ExtensionType::kAlpn, [&] {
    return out.WriteNested(2, [&] {
      for (const std::string_view name : NameList(protocols, ',')) {
        if (name.size() <= kMaxProtocolNameLength) TRY(out.WriteVector8(AsBytes(name)));
      }
      return kOk;
    });
  });
}

Status ReadAlpn(ByteView body, ByteBuffer& protocols) {
  ByteView list;
  TRY(ReadVector16Body(body, list));
  protocols.Clear();
  for (ByteReader in(list); !in.AtEnd();) {
    ByteView name;
    TRY(in.ReadVector8(name));
    TRY(protocols.AppendAll({protocols.IsEmpty() ? "" : ",", name}));
  }
  return kOk;
}

Status ReadKeyShare(ByteReader& in, KeyShare& share) {
  TRY(in.ReadUInt16(share.group));
  return in.ReadVector16(share.publicValue);
}

Status WriteKeyShare(ByteStream& out, const KeyShare& share) {
  TRY(out.WriteUInt16(share.group));
  return out.WriteVector16(share.publicValue);
}

Status ReadClientKeyShares(ByteView body, Vector<KeyShare>& shares) {
  ByteView list;
  TRY(ReadVector16Body(body, list));
  for (ByteReader in(list); !in.AtEnd();) {
    KeyShare share;
    TRY(ReadKeyShare(in, share));
    TRY(shares.Append(share));
  }
  return kOk;
}

Status ReadOfferedPsks(ByteView body, OfferedPsks& offer) {
  ByteReader in(body);
  ByteView list;
  ByteView entry;
  TRY(in.ReadVector16(list));
  for (ByteReader identities(list); !identities.AtEnd();) {
    uint32_t obfuscatedAge = 0;
    TRY(identities.ReadVector16(entry));
    TRY(identities.ReadUInt32(obfuscatedAge));
    TRY(offer.identities.Append(entry));
  }
  offer.binderBytes = in.Rest();
  TRY(ReadVector16Body(offer.binderBytes, list));
  for (ByteReader binders(list); !binders.AtEnd();) {
    TRY(binders.ReadVector8(entry));
    TRY(offer.binders.Append(entry));
  }
  return kOk;
}

Status WriteOfferedPsk(ByteStream& out, ByteView ticket, uint32_t obfuscatedAge, size_t binderLength) {
  ByteBuffer zeros;
  TRY(zeros.ResizeZeroed(binderLength));
  return WriteExtension(out, ExtensionType::kPreSharedKey, [&] {
    TRY(out.WriteNested(2, [&] {
      TRY(out.WriteVector16(ticket));
      return out.WriteUInt32(obfuscatedAge);
    }));
    return out.WriteNested(2, [&] { return out.WriteVector8(zeros); });
  });
}

}  // namespace tamble
