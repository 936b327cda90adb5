/*
 * Turns the names in a cipher setting into the numeric ids that Schannel takes, by looking each
 * one up in a single constant table without regard to case. The list parser and the yes-or-no test
 * both go through that lookup, so they agree on which names are known. A name that misses the
 * table gives an empty optional, not an error, and no state is kept between calls.
 */
#include "net/schannel/algorithms.h"

#include "framework/table_lookup.h"
#include "tls/name_list.h"

namespace tamble {
namespace {

struct NamedAlgorithm {
  const char* name;
  ALG_ID id;
};

// Text and value come from the same token, so they cannot drift apart: NAMED(CALG_RC4) gives {
// "CALG_RC4", CALG_RC4 }.
#define NAMED(id) \
  NamedAlgorithm { #id, id }
constexpr NamedAlgorithm kAlgorithms[] = {
    NAMED(CALG_3DES),
    NAMED(CALG_3DES_112),
    NAMED(CALG_AES),
    NAMED(CALG_AES_128),
    NAMED(CALG_AES_192),
    NAMED(CALG_AES_256),
    NAMED(CALG_AGREEDKEY_ANY),
    NAMED(CALG_CYLINK_MEK),
    NAMED(CALG_DES),
    NAMED(CALG_DESX),
    NAMED(CALG_DH_EPHEM),
    NAMED(CALG_DH_SF),
    NAMED(CALG_DSS_SIGN),
    NAMED(CALG_ECDH),
    NAMED(CALG_ECDH_EPHEM),
    NAMED(CALG_ECDSA),
    NAMED(CALG_ECMQV),
    NAMED(CALG_HASH_REPLACE_OWF),
    NAMED(CALG_HUGHES_MD5),
    NAMED(CALG_HMAC),
    NAMED(CALG_KEA_KEYX),
    NAMED(CALG_MAC),
    NAMED(CALG_MD2),
    NAMED(CALG_MD4),
    NAMED(CALG_MD5),
    NAMED(CALG_NO_SIGN),
    NAMED(CALG_OID_INFO_CNG_ONLY),
    NAMED(CALG_OID_INFO_PARAMETERS),
    NAMED(CALG_PCT1_MASTER),
    NAMED(CALG_RC2),
    NAMED(CALG_RC4),
    NAMED(CALG_RC5),
    NAMED(CALG_RSA_KEYX),
    NAMED(CALG_RSA_SIGN),
    NAMED(CALG_SCHANNEL_ENC_KEY),
    NAMED(CALG_SCHANNEL_MAC_KEY),
    NAMED(CALG_SCHANNEL_MASTER_HASH),
    NAMED(CALG_SEAL),
    NAMED(CALG_SHA),
    NAMED(CALG_SHA1),
    NAMED(CALG_SHA_256),
    NAMED(CALG_SHA_384),
    NAMED(CALG_SHA_512),
    NAMED(CALG_SKIPJACK),
    NAMED(CALG_SSL2_MASTER),
    NAMED(CALG_SSL3_MASTER),
    NAMED(CALG_SSL3_SHAMD5),
    NAMED(CALG_TEK),
    NAMED(CALG_TLS1_MASTER),
    NAMED(CALG_TLS1PRF),
};
#undef NAMED

}  // namespace

std::optional<ALG_ID> SchannelAlgorithmId(std::string_view name) {
  const NamedAlgorithm* algorithm =
      FindRowIf(kAlgorithms, [&](const NamedAlgorithm& row) { return EqualsIgnoreCase(name, row.name); });
  if (algorithm == nullptr) return std::nullopt;
  return algorithm->id;
}

bool IsSchannelAlgorithmName(std::string_view name) { return SchannelAlgorithmId(name).has_value(); }

Status ParseSchannelAlgorithms(std::string_view list, Vector<ALG_ID>& ids) {
  // For "calg_rc4;foo" this appends the id of CALG_RC4 alone. Only a failed Append ends the loop
  // early, and the ids appended before it stay in the vector.
  for (const std::string_view name : NameList(list, ';')) {
    if (const std::optional<ALG_ID> id = SchannelAlgorithmId(name)) TRY(ids.Append(*id));
  }
  return kOk;
}

}  // namespace tamble
