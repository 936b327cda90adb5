/*
 * Both ends of RSA key transport: the client encrypts the pre-master secret, and the server
 * decrypts it and folds its checks into one mask. The server's caller fills the buffer with random
 * bytes beforehand, so a rejected secret leaves those in place.
 */
#include "tls/rsa_key_transport.h"

#include "crypto/constant_time.h"
#include "pk/key_component.h"
#include "tls/key_exchange.h"
#include "tls/protocol.h"

namespace tamble {
namespace {

Status DecryptWith(const RsaKeyParts& key, ByteView encrypted, ByteBuffer& out) {
  KeyComponent holder;
  TRY(holder.SetRsaKey(key));
  return holder.RsaDecrypt(encrypted, {.expectedLength = kMasterSecretLength}, out);
}

}  // namespace

bool NeedsEphemeralRsa(const CipherSuite& suite, const CertificateKey& key) {
  // A size of 0 counts as too long, so it too calls for a temporary key.
  return suite.IsExport() && (key.rsaBits == 0 || key.rsaBits > kExportKeyBits);
}

Status MakeTempRsaKey(RsaKeyParts& key) { return GenerateRsaKey(kExportKeyBits, key); }

Status EncryptPreMaster(const RsaKeyParts& tempRsaKey, const Certificate& certificate, ByteView preMasterSecret,
                        ByteBuffer& out) {
  RsaKeyParts certificateKey;
  KeyComponent holder;
  if (tempRsaKey.n.IsEmpty()) TRY(certificate.GetRsaPublicKey(certificateKey));
  TRY(holder.SetRsaKey(tempRsaKey.n.IsEmpty() ? certificateKey : tempRsaKey));
  return holder.RsaEncrypt(preMasterSecret, {}, out);
}

bool DecryptPreMaster(const RsaKeyParts& tempRsaKey, const Certificate& certificate, ByteView encrypted,
                      uint16_t helloVersion, MutableByteView preMasterSecret) {
  const RsaKeyParts& key = tempRsaKey.n.IsEmpty() ? certificate.Store().CurrentKey()->rsa : tempRsaKey;
  SecureByteBuffer decrypted;
  const Status status =
      key.HasPrivateKey() ? DecryptWith(key, encrypted, decrypted) : certificate.RsaDecrypt(encrypted, decrypted);

  // Measured before the zeros go on: afterwards an empty result would be 48 bytes long and pass.
  uint32_t good = ct::IsZero(status.Code()) & ct::IsEqual(decrypted.Length(), preMasterSecret.size());
  // A key that the platform holds may have given fewer bytes.
  if (decrypted.AppendRepeated(preMasterSecret.size(), 0).Failed()) return false;
  // Viewed only after the append, which may move the buffer. Even an empty result now has two
  // bytes to compare as a version.
  const ByteView candidate = decrypted;
  good &= ct::IsEqual(LoadBE(candidate.first(sizeof helloVersion)), helloVersion);
  ct::CopyIf(good, preMasterSecret, candidate);
  return good != 0;
}

}  // namespace tamble
