#include "net/schannel/trace_texts.h"

#include "framework/table_lookup.h"
#include "tls/cipher_suite_text.h"
#include "tls/hello_messages.h"
#include "tls/protocol_version.h"
#include "tls/record.h"

namespace tamble {
namespace {

struct Named {
  uint32_t value;
  const char* name;
  /// Of a hash.
  uint32_t bits = 0;
};

constexpr Named kEnabledProtocols[] = {
    {kTls13Bits, "TLS1.3"}, {kTls12Bits, "TLS1.2"}, {kTls11Bits, "TLS1.1"}, {kTls10Bits, "TLS1.0"},
    {kSsl30Bits, "SSL3.0"}, {kSsl20Bits, "SSL2.0"}, {SP_PROT_UNI, "UNI"},   {SP_PROT_PCT1, "PCT1"},
};

constexpr Named kProtocols[] = {
    {SP_PROT_PCT1, "PCT1"}, {kSsl20Bits, "SSL2"},   {kSsl30Bits, "SSL3"},   {kTls10Bits, "TLS1"},
    {kTls11Bits, "TLS1.1"}, {kTls12Bits, "TLS1.2"}, {kTls13Bits, "TLS1.3"},
};

constexpr Named kCiphers[] = {
    {CALG_DES, "DES"},           {CALG_CYLINK_MEK, "DES"}, {CALG_RC2, "RC2"},     {CALG_3DES, "Triple DES"},
    {CALG_SKIPJACK, "Skipjack"}, {CALG_AES_128, "AES"},    {CALG_AES_192, "AES"}, {CALG_AES_256, "AES"},
    {CALG_AES, "AES"},           {CALG_RC4, "RC4"},
};

constexpr Named kHashes[] = {
    {CALG_MD5, "MD5", 128},        {CALG_SHA, "SHA", 160},        {CALG_SHA_256, "SHA256", 256},
    {CALG_SHA_384, "SHA384", 384}, {CALG_SHA_512, "SHA512", 512},
};

// The last is deliberately named so whatever signs it.
constexpr Named kKeyExchanges[] = {
    {CALG_RSA_SIGN, "RSA"},
    {CALG_RSA_KEYX, "RSA"},
    {CALG_DH_EPHEM, "DH Ephemeral"},
    {CALG_KEA_KEYX, "KEA"},
    {CALG_ECDH_EPHEM, "ECDH Ephemeral RSA"},
};

const Named* Find(std::span<const Named> table, uint32_t value) { return FindRow(table, &Named::value, value); }

/// The row of the pair of bits that `protocol` is one of.
const Named* FindProtocol(uint32_t protocol) {
  constexpr uint32_t kServerBits = 0x55555555;
  return Find(kProtocols, protocol | ((protocol & kServerBits) != 0 ? protocol << 1 : protocol >> 1));
}

Status NameOrNumber(const Named* row, uint32_t value, ByteBufferBase& out) {
  return row != nullptr ? out.AssignString(row->name) : out.AssignAll({Hex(value)});
}

}  // namespace

Status ProtocolMaskText(uint32_t mask, ByteBuffer& out) {
  TRY(out.AssignString("Enabling TLS versions: "));
  for (const Named& protocol : kEnabledProtocols) {
    if ((mask & protocol.value) != 0) TRY(out.AppendAll({protocol.name, ' '}));
  }
  return kOk;
}

Status SchannelSuiteText(uint16_t code, ByteBuffer& out) {
  constexpr uint16_t kFirstUnnamed = 0x1303, kLastUnnamed = 0x1305;
  ByteBuffer text;
  TRY(CipherSuiteText(code, text));
  if (text.StartsWith("Unknown") || (code >= kFirstUnnamed && code <= kLastUnnamed)) {
    return out.AppendAll({"Unknown (", code, ')'});
  }
  TRY(text.ReplaceAllText("_ECDH_ANON_", "_ECDH_anon_"));
  return out.Append(text);
}

Status ClientHelloSuitesText(ByteView record, ByteBuffer& out) {
  ByteReader in(record);
  ByteView body;
  ClientHelloMessage hello;
  TRY(in.Skip(kRecordHeaderLength + sizeof(uint8_t)));
  TRY(in.ReadVector24(body));
  TRY(ReadClientHello(body, hello));

  TRY(out.AssignString("Cipher Suites:"));
  for (size_t i = 0; i < hello.cipherSuites.Count(); ++i) {
    TRY(out.AppendAll({i > 0 ? ";" : "", "\r\n    "}));
    TRY(SchannelSuiteText(hello.cipherSuites[i], out));
  }
  return kOk;
}

Status SchannelConnectionInfo(const SecPkgContext_ConnectionInfo* info, ConnectionTexts& texts) {
  TRY(texts.summary.AssignString("Negotiated SSL parameters: "));
  if (info == nullptr) return texts.summary.AppendString("Connection info not available.");

  const Named* knownHash = Find(kHashes, info->aiHash);
  const uint32_t hashStrength =
      info->dwHashStrength == 0 && knownHash != nullptr ? knownHash->bits : info->dwHashStrength;
  ByteBuffer20 hash;
  TRY(NameOrNumber(knownHash, info->aiHash, hash));
  TRY(NameOrNumber(FindProtocol(info->dwProtocol), info->dwProtocol, texts.version));
  TRY(NameOrNumber(Find(kCiphers, info->aiCipher), info->aiCipher, texts.cipher));
  TRY(NameOrNumber(Find(kKeyExchanges, info->aiExch), info->aiExch, texts.keyExchange));
  return texts.summary.AppendAll({"Protocol: ", texts.version, " Cipher: ", texts.cipher,
                                  " Cipher strength: ", info->dwCipherStrength, " Hash: ", hash,
                                  " Hash strength: ", hashStrength, " Key exchange: ", texts.keyExchange,
                                  " Key exchange strength: ", info->dwExchStrength, ' '});
}

}  // namespace tamble
