#include "auth/kerberos/ap_request.h"

#include "auth/kerberos/kerberos_time.h"

namespace tamble {
namespace {

constexpr int32_t kGssChecksumType = 0x8003;

/// The fields that every Authenticator begins with.
Status BeginAuthenticator(DerWriter& der, const TicketCredential& credential, int32_t checksumType, ByteView checksum) {
  using namespace authenticator;
  KerberosTime now;
  TRY(KerberosTimeNow(now));
  TRY(EncodeInteger(der, kVno, kKerberosVersion));
  TRY(EncodeField(der, kCrealm, tag::kGeneralString, AsBytes(credential.realm)));
  TRY(EncodePrincipalName(der, kCname, NameType::kPrincipal, credential.user));
  if (!checksum.empty()) TRY(EncodeTypedBytes(der, kChecksum, checksumType, checksum));
  TRY(EncodeInteger(der, kCusec, now.microseconds));
  return EncodeField(der, kCtime, tag::kGeneralizedTime, now.text);
}

Status BuildApReq(const TicketCredential& credential, uint32_t options, DerWriter& authenticatorFields, KeyUsage usage,
                  ByteBufferBase& apReq, Component& errors) {
  ByteBuffer encrypted;
  TRY(FinishMessage(authenticatorFields, MessageType::kAuthenticator));
  TRY(EncodeEncryptedData(credential.sessionKey, usage, authenticatorFields.output, encrypted, errors));

  DerWriter der;
  TRY(EncodeMessageHeader(der, ap_req::kPvno, MessageType::kApReq));
  TRY(EncodeFlags(der, ap_req::kOptions, options));
  TRY(EncodeElement(der, ap_req::kTicket, credential.ticket));
  TRY(EncodeElement(der, ap_req::kAuthenticator, encrypted));
  TRY(FinishMessage(der, MessageType::kApReq));
  return apReq.Assign(der.output);
}

}  // namespace

Status BuildTgsApReq(const TicketCredential& credential, ByteView requestBody, ByteBufferBase& apReq,
                     Component& errors) {
  const EncryptionKey& key = credential.sessionKey;
  Checksum checksum;
  DerWriter fields;
  TRY(KerberosChecksum(key.type, KeyUsage::kTgsChecksum, key.bytes, requestBody, checksum, errors));
  TRY(BeginAuthenticator(fields, credential, checksum.type, checksum.value));
  return BuildApReq(credential, 0, fields, KeyUsage::kTgsAuthenticator, apReq, errors);
}

Status BuildServiceApReq(const TicketCredential& credential, ByteView gssChecksum, int32_t sequenceNumber,
                         ByteBufferBase& apReq, Component& errors) {
  SecureByteBuffer subkey;
  DerWriter fields;
  TRY(RandomKey(credential.sessionKey.type, subkey, errors));
  TRY(BeginAuthenticator(fields, credential, kGssChecksumType, gssChecksum));
  TRY(EncodeEncryptionKey(fields, authenticator::kSubkey, {credential.sessionKey.type, subkey}));
  TRY(EncodeInteger(fields, authenticator::kSeqNumber, sequenceNumber));
  return BuildApReq(credential, kApOptionMutualRequired, fields, KeyUsage::kApAuthenticator, apReq, errors);
}

}  // namespace tamble
