// One side of an exchange with another implementation, for tests/system/test_curves.py. For each input line
//   curve-oid peer-point hash peer-signature
// it generates a key and answers, all in hexadecimal,
//   d point compressed-point signature shared-secret whether-the-peer's-signature-is-valid

#include <iostream>
#include <string>

#include "framework/hex.h"
#include "pk/ec/soft_ec_provider.h"

#ifdef _WIN32
#include "crypto/platform/cng_api.h"
#endif

namespace tamble {
namespace {

Status Read(ByteBuffer& bytes) {
  std::string hex;
  std::cin >> hex;
  return AppendFromHex(bytes, hex);
}

Status Exchange(const std::string& oid) {
  ByteBuffer peerPoint, hash, peerSignature;
  for (ByteBuffer* field : {&peerPoint, &hash, &peerSignature}) TRY(Read(*field));

  EcKeyParts peer, own;
  SoftEcProvider engine;
  bool valid = false;
  TRY(peer.SetCurveByOid(oid));
  TRY(peer.DecodePublicPoint(peerPoint));
  TRY(engine.SetKeyParts(peer));
  TRY(engine.VerifyHash(hash, peerSignature, valid));

  ByteBuffer point, compressed, signature, secret, line;
  TRY(GenerateEcKeyPair(peer.curveId, own));
  TRY(own.EncodePublicPoint(false, point));
  TRY(own.EncodePublicPoint(true, compressed));
  TRY(engine.SetKeyParts(own));
  TRY(engine.SignHash(hash, signature));
  TRY(engine.DeriveSecret(peer, Derivation::kRaw, secret));
  for (const ByteView field : {own.d.View(), point.View(), compressed.View(), signature.View(), secret.View()}) {
    TRY(AppendHex(line, field));
    TRY(line.AppendByte(' '));
  }
  std::cout << line.Text() << (valid ? "01" : "00") << '\n';
  return kOk;
}

}  // namespace
}  // namespace tamble

int main() {
#ifdef _WIN32
  tamble::CngApi::LoadAll();
#endif
  for (std::string oid; std::cin >> oid;) {
    if (const tamble::Status status = tamble::Exchange(oid); status.Failed()) {
      std::cerr << oid << ": status " << status.Code() << '\n';
      return 1;
    }
  }
}
