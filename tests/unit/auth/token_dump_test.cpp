/*
 * Checks the readable trace of an authentication token and the test that tells Kerberos tokens
 * from others. One captured token serves both: the dump gets its decoded bytes, the Kerberos test
 * its base64 text. The dump is compared whole, so a change to its wording, indentation or line
 * ends fails here.
 */
#include "auth/token_dump.h"

#include "auth/negotiate_token.h"
#include "framework/base64.h"
#include "support/test.h"

namespace tamble {
namespace {

/// What `curl --negotiate` sent, in a realm that lived for one second.
constexpr std::string_view kSpnegoToken =
    "YIICtgYGKwYBBQUCoIICqjCCAqagDTALBgkqhkiG9xIBAgKiggKTBIICj2CCAosGCSqGSIb3EgECAgEAboICejCCAnagAwIBBaEDAgEOogcDBQAg"
    "AAAAo4IBoGGCAZwwggGYoAMCAQWhDRsLVEFNQkxFLlRFU1SiHDAaoAMCAQOhEzARGwRIVFRQGwlsb2NhbGhvc3SjggFiMIIBXqADAgERoQMCAQGi"
    "ggFQBIIBTLP+gx3B7SmycbAs6nrCTh1LcdqU1i/3HzczyEDSXNcqIRtRGrzTrHykuwqssc0EPPFYh0cfbHsbRMT+ciZjeRUkpqrwoHh/kadjEvXA"
    "xazPaVs1nR8Gy3qFwSP+Ya5UnR9D6zb5OR18Sr6D0Ftd+dhDNQKjr5sC2Ary6OyYeEnn4Z2pYYKSiGB5XVAIegCLioLH/3Onc6xtGDRQe/MXb55e"
    "SSzP4sqvP2dNYQS6MekH7hBE6eKNkCTSpCBHHI2/ptf2uREbZb03uGVdhI1BxRPO0QSSel86JahOL4ZXof6IR5wQ82qUgw5s5EJ7lqbwuwyWS8W5"
    "FPc75KVcERNU0V/U1kp1zWcieMf24LicG8mpT6Yejt/fiAU8rHHQQ6+C2AUNbysDXESLa87whVFvy9YbyLTmGKMiiWBDZr6G/ImkD30iFdHhJFli"
    "P97XpIG8MIG5oAMCARGigbEEga6o0bcpmCWn2Ii5S/Vl12NjR84JWAueQuL30pKWyEpBoQ63DiVtWhq9MgckSiKsaFeBEfJlcomqBtwGEEAgLZzp"
    "CMwr7vaOg1+lRVOTF5t9Hv7qnmnyKGFdBS1lKdWEuDVJ0gn9VJLb677EM77Dxr0vzlAmElT40DIXnJZCYv6fcAQ0WtNlyTgC4OdNO8XcFgHSTjNp"
    "pZYgcD/+ks46WDXb0v3zUm8/BELHJVHnLb4=";

// Each call starts with an empty buffer, so the result is one dump alone. By default the token
// counts as our own, which masks its raw data.
std::string Dump(ByteView token, TokenOrigin origin = TokenOrigin::kOwn) {
  ByteBuffer trace;
  NtlmTokenDump(token, origin, trace);
  return std::string(trace.Text());
}

TEST_CASE("token dump: SPNEGO with a Kerberos ticket") {
  ByteBuffer token = BufferOf(kSpnegoToken);
  REQUIRE_OK(Base64DecodeInPlace(token));
  CHECK(Dump(token) ==
        "Found GSS-API token:\r\n\tOID: 1.3.6.1.5.5.2\r\n\tFound SPNEGO token. Init token (NegTokenInit):\r\n"
        "\t\tFound mech types: \r\n\t\t\t1.2.840.113554.1.2.2\r\n"
        "\t\tFound mech token, length is 655. Kerberos KRB_AP_REQ token:\r\n"
        "\t\t\tPvno : 5\r\n\t\t\tNSG Type : AP-REQ (14)\r\n"
        "\t\t\tAPOptions: use-session-key(0) mutual-required(1) 20000000\r\n"
        "\t\t\tTicket: \r\n\t\t\t\tTkt-vno: 5\r\n\t\t\t\tRealm: TAMBLE.TEST\r\n\t\t\t\tPrincipal Name: type(3)\r\n"
        "\t\t\t\t\tName: HTTP\r\n\t\t\t\t\tName: localhost\r\n"
        "\t\t\tAuthenticator Encryption Type: 17\r\n\tRaw Data: ******\r\n");
  // A peer's token is not masked: its raw data appears as base64, broken after 64 characters.
  CHECK(Contains(Dump(token, TokenOrigin::kPeer), std::string(kSpnegoToken.substr(0, 64)) + "\r\n"));
  // A token cut short still gives the heading and the masked raw data, but none of the fields.
  CHECK(Dump(token.View().first(100)) == "Found GSS-API token:\r\n\tRaw Data: ******\r\n");
}

TEST_CASE("negotiate: which tokens are Kerberos") {
  CHECK(IsKerberosNegotiateToken(kSpnegoToken));
  // The last row below begins with these same characters and is accepted, so the beginning alone
  // must not decide.
  CHECK_FALSE(IsKerberosNegotiateToken("KoZIhvcSAQIC"));  // The identifier alone.
  CHECK_FALSE(IsKerberosNegotiateToken("TlRMTVNTUAABAAAAB4IIog=="));
  CHECK(IsKerberosNegotiateToken("KoZIhvcSAQICeCqGSIb3EgECAg=="));  // Named again after the first byte.
}

}  // namespace
}  // namespace tamble
