"""Which chains are trusted, by our own verifier and by the platform's."""

import base64
import contextlib
import datetime
import functools
import ipaddress
import json
import secrets
import ssl
import time

import pytest
from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ed25519, rsa
from cryptography.hazmat.primitives.serialization import pkcs12
from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID
from harness import der
from harness.driver import Driver
from harness.pki import Identity, new_key, stored
from harness.programs import run, tool, windows_path, windows_program
from harness.verifiers import GOOD, WAYS, Verifier

EXPIRED, UNTRUSTED, INCOMPLETE, WRONG_NAME, WRONG_USAGE = 0x800B0101, 0x800B0109, 0x800B010A, 0x800B010F, 0x800B0110
SHORT_KEY = 1425
NOT_A_CA, BAD_SIGNATURE, FORBIDDEN_NAME = 0x80096019, 0x80096004, 0x800B0114
IGNORE_VALIDITY, ALLOW_UNKNOWN_CA, IGNORE_NAME_CONSTRAINTS, IGNORE_NAME = 0x1, 0x10, 0x40, 0x80000000
PAST = (-9, -1)

every_way = pytest.mark.parametrize("verify", WAYS, indirect=True)
own_builder = pytest.mark.parametrize("verify", ["internal, configured", "platform, configured"], indirect=True)
internal = pytest.mark.parametrize("verify", ["internal"], indirect=True)


@pytest.fixture(scope="module")
def keys():
    return [new_key() for _ in range(3)]


def chains(pki, root, middle, keys):
    """By name: what the server sends, and the verdicts of the internal verifier and of the platform's policy."""

    def leaf(issuer, **options):
        return pki.issue("localhost", issuer=issuer, **options)

    def ca(name, issuer=None, key=0, **options):
        return pki.issue(name, issuer=issuer, self_signed=not issuer, ca=True, key=keys[key], **options)

    good, stranger, expired = leaf(middle), ca("Stranger"), ca("Expired", root, days=PAST)
    forged = ca(root.name, serial=root.certificate.serial_number)
    plain = pki.issue("mallory.test", issuer=middle, key=keys[0])
    last, large = ca("No CA below", root, path_length=0), ca("Large", root, path_length=2**31)
    below_large = ca("Below large", large, key=1)
    too_deep = ca("Too deep", last, key=1)
    one, two = ca("One", ca("Two", key=1)), ca("Two", ca("One"), key=1)
    return {
        "good": ([good, middle], 0, 0),
        "good, with the root": ([good, middle, root], 0, 0),
        "good, in disorder": ([good, root, stranger, middle], 0, 0),
        "path length kept": ([leaf(last), last], 0, 0),
        # Wine takes a path length of 2**31 or more for a broken one.
        "path length of 2**31": ([leaf(below_large), below_large, large, root], 0, NOT_A_CA),
        "expired leaf": ([leaf(middle, days=PAST), middle], EXPIRED, EXPIRED),
        "leaf not valid yet": ([leaf(middle, days=(1, 9)), middle], EXPIRED, EXPIRED),
        "expired intermediate": ([leaf(expired), expired], UNTRUSTED, EXPIRED),
        "missing intermediate": ([good], UNTRUSTED, INCOMPLETE),
        "unknown CA": ([leaf(stranger)], UNTRUSTED, INCOMPLETE),
        "unknown CA, with the root": ([leaf(stranger), stranger], UNTRUSTED, UNTRUSTED),
        "unknown CA, with a trusted root": ([leaf(stranger), stranger, middle, root], UNTRUSTED, UNTRUSTED),
        "self-signed": ([leaf(None, self_signed=True)], UNTRUSTED, UNTRUSTED),
        "forged root": ([leaf(forged), forged], UNTRUSTED, UNTRUSTED),
        "forged root, not sent": ([leaf(forged)], UNTRUSTED, BAD_SIGNATURE),
        "flipped signature": ([good.der[:-1] + bytes([good.der[-1] ^ 1]), middle], UNTRUSTED, BAD_SIGNATURE),
        "leaf as issuer": ([leaf(plain), plain, middle], UNTRUSTED, NOT_A_CA),
        "path too long": ([leaf(too_deep), too_deep, last], UNTRUSTED, NOT_A_CA),
        "cycle": ([leaf(one), one, two], UNTRUSTED, UNTRUSTED),
    }


@every_way
def test_chain_table(verify, pki, keys):
    verdicts, expected = {}, {}
    for name, (sent, ours, platforms) in chains(pki, verify.root, verify.intermediate, keys).items():
        verdicts[name], expected[name] = verify(*sent).status, ours if verify.is_internal else platforms
        if verify.way == "platform, configured":  # It gives the bits of the chain's status.
            verdicts[name], expected[name] = verdicts[name] != 0, ours != 0
    assert verdicts == expected


def validity(*times):
    """An edit that gives the certificate these two times, each a tag and a format of strftime."""
    now = datetime.datetime.now(datetime.timezone.utc)
    when = [now - datetime.timedelta(days=1), now + datetime.timedelta(days=7)]
    written = [der.element(tag, moment.strftime(form).encode()) for (tag, form), moment in zip(times, when)]
    return lambda fields: fields[:4] + [(der.SEQUENCE, b"".join(written))] + fields[5:]


def inserted(index, *items):
    return lambda fields: fields[:index] + list(items) + fields[index:]


def named(index, name):
    """An edit that puts the name, given in hexadecimal DER, in the issuer (3) or the subject (5)."""
    return lambda fields: fields[:index] + der.elements(bytes.fromhex(name)) + fields[index + 1 :]


UTC, GENERALIZED = der.UTC_TIME, der.GENERALIZED_TIME
UNKNOWN_EXTENSION = der.element(
    der.SEQUENCE, der.element(der.OID, b"\x2a\x03\x04") + der.element(der.OCTET_STRING, b"")
)
MALFORMED = {
    "basic constraints twice": der.with_extensions(lambda listed: listed + listed[:1]),
    "alternative names twice": der.with_extensions(lambda listed: listed + listed[1:2]),
    "an unknown extension twice": der.with_extensions(lambda listed: listed + [UNKNOWN_EXTENSION] * 2),
    "an unknown field before the extensions": inserted(7, (0x84, b"")),
    "an unknown field after the extensions": inserted(8, (0xA4, der.element(der.NULL, b""))),
    "unique identifiers out of order": inserted(7, (0x82, b"\0\x01"), (0x81, b"\0\x01")),
    "version 4": lambda fields: [(0xA0, der.element(der.INTEGER, b"\x03"))] + fields[1:],
    "a version without digits": lambda fields: [(0xA0, der.element(der.INTEGER, b""))] + fields[1:],
    "a version with a needless zero": lambda fields: [(0xA0, der.element(der.INTEGER, b"\0\x02"))] + fields[1:],
    "a serial without digits": lambda fields: fields[:1] + [(der.INTEGER, b"")] + fields[2:],
    "a time without seconds": validity((UTC, "%y%m%d%H%MZ"), (UTC, "%y%m%d%H%M%SZ")),
    "a time without Z": validity((UTC, "%y%m%d%H%M%SZ"), (UTC, "%y%m%d%H%M%S")),
    "a time with an offset": validity((UTC, "%y%m%d%H%M%S+0000"), (UTC, "%y%m%d%H%M%SZ")),
    "a time with a fraction": validity((UTC, "%y%m%d%H%M%SZ"), (GENERALIZED, "%Y%m%d%H%M%S.5Z")),
    "month 13": validity((UTC, "%y%m%d%H%M%SZ"), (UTC, "%y1301000000Z")),
    "extensions in version 1": lambda fields: fields[1:],
    "extensions in version 2": lambda fields: [(0xA0, der.element(der.INTEGER, b"\x01"))] + fields[1:],
    # RFC 5280, 4.1.2.4: a SEQUENCE of SETs of at least one SEQUENCE { OBJECT IDENTIFIER, value }.
    "an issuer that is a SET": named(3, "3114 3112 3010 0603550403 1309 6c6f63616c686f7374"),
    "a subject that is a SET": named(5, "3114 3112 3010 0603550403 1309 6c6f63616c686f7374"),
    "an empty relative name": named(5, "3016 3112 3010 0603550403 1309 6c6f63616c686f7374 3100"),
    "a relative name that is a SEQUENCE": named(5, "3014 3012 3010 0603550403 1309 6c6f63616c686f7374"),
    "an attribute without its type": named(5, "300f 310d 300b 1309 6c6f63616c686f7374"),
    "an attribute with more after its value": named(5, "3016 3114 3012 0603550403 1309 6c6f63616c686f7374 0500"),
    "an attribute that is a SET": named(5, "3014 3112 3110 0603550403 1309 6c6f63616c686f7374"),
    # RFC 5280, 4.2.1.6, and RFC 6125, 6.4.4: alternative names that cannot be read must not leave it to the CN.
    "alternative names with more after them": der.with_extension_value(der.SUBJECT_ALT_NAME, "300b 8209 6c6f63616c686f7374 0500"),
    "an address of 8 bytes": der.with_extension_value(der.SUBJECT_ALT_NAME, "300a 8708 7f000001ffffffff"),
    "no alternative name": der.with_extension_value(der.SUBJECT_ALT_NAME, "3000"),
    "basic constraints with more after them": der.with_extension_value(b"\x55\x1d\x13", "3000 30030101ff"),
    "an extension that is a SET": der.with_extensions(lambda listed: listed + [b"\x31" + UNKNOWN_EXTENSION[1:]]),
}


@every_way
def test_malformed_certificates_are_refused_however_they_are_judged(verify, pki):
    """Each is signed by a CA that the verifier trusts, so only the decoding can refuse it."""
    leaf = pki.issue("localhost", issuer=verify.intermediate)
    sign = functools.partial(der.resigned, leaf, verify.intermediate)
    sent = {name: sign(edit) for name, edit in MALFORMED.items()}
    sent["outer algorithm of another hash"] = sign(outer=der.SHA384_RSA, hash=hashes.SHA384())
    sent["outer algorithm without parameters"] = sign(outer=der.element(der.SEQUENCE, der.SHA256_RSA[2:-2]))
    # Windows cannot read some at all, and then the driver cannot hand them over (447).
    refused = {446} if verify.is_internal else {446, 447}
    verdicts = {name: verify(certificate, verify.intermediate).status for name, certificate in sent.items()}
    assert {name: status for name, status in verdicts.items() if status not in refused} == {}
    # What may stay: the edits of the helper alone, and a serial with a needless leading zero.
    for kept in (sign(), sign(lambda fields: fields[:1] + [(der.INTEGER, b"\0\x05")] + fields[2:])):
        assert verify(kept, verify.intermediate) == GOOD


def made_critical(oid):
    """An edit of the extensions that marks the one of this OID, in its DER content, critical."""

    def change(listed):
        for index, (_, body) in enumerate(der.elements(b"".join(listed))):
            fields = der.elements(body)
            if fields[0][1] == oid:
                listed[index] = der.element(der.SEQUENCE, der.encode([fields[0], (der.BOOLEAN, b"\xff"), fields[-1]]))
        return listed

    return der.with_extensions(change)


@every_way
def test_a_critical_extension_that_we_do_not_follow_refuses_the_certificate(verify, pki, keys):
    """RFC 5280, 4.2: Windows follows a CA's name constraints, and we would not, so neither of us uses it."""
    fields = [(der.OID, b"\x2a\x03\x04"), (der.BOOLEAN, b"\xff"), (der.OCTET_STRING, der.element(der.NULL, b""))]
    unknown = der.element(der.SEQUENCE, der.encode(fields))
    leaf = pki.issue("localhost", issuer=verify.intermediate)
    constraints = x509.NameConstraints([x509.DNSName("corp.test")], None)
    bound = pki.issue("Bound", issuer=verify.intermediate, ca=True, key=keys[0], extensions=[constraints])
    edited = der.resigned(bound, verify.intermediate, made_critical(b"\x55\x1d\x1e"))
    bound = Identity(x509.load_der_x509_certificate(edited), bound.key, bound.chain[1:], bound.file)
    sent = {
        "an unknown extension": [
            der.resigned(leaf, verify.intermediate, der.with_extensions(lambda listed: listed + [unknown])),
            verify.intermediate,
        ],
        "name constraints": [pki.issue("localhost", issuer=bound), bound, verify.intermediate],
    }
    assert {name: verify(*chain).status != 0 for name, chain in sent.items()} == dict.fromkeys(sent, True)
    # Its basic constraints are critical already.
    assert verify(leaf, verify.intermediate) == GOOD


@pytest.mark.parametrize("verify", ["internal", "internal, configured"], indirect=True)
def test_a_key_usage_bit_past_the_length_of_its_string_is_not_there(verify, pki, keys):
    """keyCertSign written in a bit that the BIT STRING says is unused: who reads by its length sees none."""
    usage = x509.KeyUsage(False, False, False, False, False, True, False, False, False)
    ca = pki.issue("Short usage", issuer=verify.intermediate, ca=True, key=keys[0], extensions=[usage])
    edited = der.resigned(ca, verify.intermediate, der.with_extension_value(b"\x55\x1d\x0f", "03020304"))
    ca = Identity(x509.load_der_x509_certificate(edited), ca.key, ca.chain[1:], ca.file)
    assert verify(pki.issue("localhost", issuer=ca), ca, verify.intermediate).status != 0


@every_way
def test_host_names(verify, pki):
    sent = pki.issue("host.test", "*.wild.test", "127.0.0.1", issuer=verify.intermediate), verify.intermediate
    mismatch = 275 if verify.is_internal else WRONG_NAME
    hosts = {"HOST.test": 0, "a.wild.test": 0, "127.0.0.1": 0}
    hosts |= dict.fromkeys(["other.test", "wild.test", "a.b.wild.test", "127.0.0.2"], mismatch)
    assert {host: verify(*sent, host=host).status for host in hosts} == hosts
    assert verify(*sent, host="other.test", flags=IGNORE_NAME) == GOOD
    # Names that Windows matches and we do not, and an absolute name, whose final dot changes nothing.
    names = map(x509.DNSName, ["*.test", "127.0.0.1", "*.0.0.1"])
    lookalikes = pki.issue("*.test", *names, issuer=verify.intermediate), verify.intermediate
    judged = dict.fromkeys(["a.test", "127.0.0.1"], lookalikes)
    judged |= dict.fromkeys(["host.test.", "a.wild.test.", "127.0.0.1."], sent)
    hosts = {"a.test": mismatch, "127.0.0.1": mismatch, "host.test.": 0, "a.wild.test.": 0, "127.0.0.1.": mismatch}
    assert {host: verify(*chain, host=host).status for host, chain in judged.items()} == hosts
    # The common name stands in for no address where an iPAddress names another.
    named = x509.Name([x509.NameAttribute(x509.NameOID.COMMON_NAME, "127.0.0.1")]).public_bytes()
    other = pki.issue("127.0.0.2", issuer=verify.intermediate)
    other = der.resigned(other, verify.intermediate, lambda fields: fields[:5] + der.elements(named) + fields[6:])
    assert verify(other, verify.intermediate, host="127.0.0.1").status == mismatch
    assert verify(*sent, host="other.test").text == {
        "platform": "[0x800b010f] The certificate's CN name does not match the passed value.",
        "platform, configured": "The certificate's CN name does not match the passed value.",
    }.get(verify.way, "Server name does not match server certificate")
    # Overruling the platform about an address must not excuse anything else.
    assert verify(sent[0], host="127.0.0.1").status != 0


@every_way
def test_each_flag_excuses_only_its_own_fault(verify, pki, keys):
    stranger = pki.issue("Stranger", ca=True, self_signed=True, key=keys[0])
    faults = {
        IGNORE_VALIDITY: [pki.issue("localhost", issuer=verify.intermediate, days=PAST), verify.intermediate],
        ALLOW_UNKNOWN_CA: [pki.issue("localhost", issuer=stranger), stranger],
        IGNORE_NAME: [pki.issue("other.test", issuer=verify.intermediate), verify.intermediate],
    }
    passed = [(flag, fault) for flag in faults for fault in faults if verify(*faults[fault], flags=flag) == GOOD]
    assert passed == [(flag, flag) for flag in faults]


@own_builder
def test_configured_trust(verify, pki, keys, tmp_path):
    sent = pki.issue("localhost", issuer=verify.intermediate), verify.intermediate
    lonely = pki.issue("localhost", self_signed=True)
    (tmp_path / "root.der").write_bytes(verify.root.der)
    file = windows_path(tmp_path / "root.der")
    assert verify(*sent, trusted=f"{lonely.pem.decode()}; {file}") == GOOD
    assert verify(*sent, trusted=verify.intermediate.pem) == GOOD
    assert verify(lonely, trusted=lonely.pem) == GOOD
    assert verify(pki.server, pki.intermediate) == GOOD  # The system's roots still count.
    assert verify(*sent, trusted=lonely.pem).status != 0
    assert verify(*sent, trusted=f"{file};missing.pem").status != 0
    if verify.is_internal:
        assert verify(*sent, trusted="", files=f"missing.pem;{file}") == GOOD

    # A root that another CA has signed too leads away from the trusted one, unless it is excluded.
    stranger = pki.issue("Stranger", ca=True, self_signed=True, key=keys[0])
    crossed = pki.issue(verify.root.name, issuer=stranger, ca=True, key=verify.root.key)
    assert verify(*sent, crossed).status != 0
    assert verify(*sent, crossed, excluded="00," + crossed.certificate.fingerprint(hashes.SHA256()).hex()) == GOOD


@own_builder
def test_pss_and_eddsa_signatures(verify, pki, tmp_path):
    def signed_anew(issuer, *options):
        leaf = pki.issue("localhost", self_signed=True).pem
        return run(tool("openssl"), "x509", "-CA", issuer, "-outform", "DER", *options, input=leaf).stdout

    pss = signed_anew(verify.intermediate.file, "-sigopt", "rsa_padding_mode:pss", "-sigopt", "rsa_pss_saltlen:32")
    edwards = pki.issue("Edwards", issuer=verify.root, ca=True, key=ed25519.Ed25519PrivateKey.generate())
    for leaf, issuer in [(pss, verify.intermediate), (signed_anew(edwards.file), edwards)]:
        assert verify(leaf, issuer) == GOOD
        assert verify(leaf[:-9] + bytes([leaf[-9] ^ 1]) + leaf[-8:], issuer).status != 0


@pytest.mark.parametrize("verify", ["platform"], indirect=True)
def test_the_platform_keeps_a_ca_to_its_names(verify, pki, keys):
    def verdict(permitted=None, excluded=None, **options):
        subtrees = ([x509.DNSName(name)] if name else None for name in (permitted, excluded))
        ca = pki.issue("Bound", issuer=verify.root, ca=True, key=keys[0], extensions=[x509.NameConstraints(*subtrees)])
        return verify(pki.issue("www.corp.test", issuer=ca), ca, host="www.corp.test", **options).status

    assert [verdict(permitted="corp.test"), verdict(excluded="other.test")] == [0, 0]
    assert [verdict(permitted="other.test"), verdict(excluded="corp.test")] == [FORBIDDEN_NAME] * 2
    assert verdict(permitted="other.test", flags=IGNORE_NAME_CONSTRAINTS) == 0


@internal
def test_a_would_be_issuer_with_a_huge_exponent_is_passed_over(verify, pki, keys):
    """One signature check with this key takes most of a minute."""
    huge = rsa.RSAPublicNumbers(secrets.randbits(16380) | 1, 1 << 16383 | secrets.randbits(16383) | 1).public_key()
    real = verify.intermediate.certificate
    builder = x509.CertificateBuilder(real.issuer, real.subject, huge, 1, real.not_valid_before, real.not_valid_after)
    decoy = builder.add_extension(x509.BasicConstraints(True, None), critical=True).sign(keys[0], hashes.SHA256())
    start = time.monotonic()
    assert verify(pki.server, *[decoy.public_bytes(serialization.Encoding.DER)] * 3, verify.intermediate) == GOOD
    assert time.monotonic() - start < 15


def test_path_length_counts_what_lies_below_the_platforms_part(wine, pki, keys):
    """Windows knows the upper CA, and takes the lower one for a leaf."""
    upper = pki.issue("Upper", issuer=pki.root, ca=True, key=keys[0], path_length=0)
    lower = pki.issue("Lower", issuer=upper, ca=True, key=keys[1])
    # A process reads the stores only once.
    command = wine.command(windows_program("test_driver"))
    with stored(wine, "CA", upper), contextlib.closing(Driver(command)) as driver:
        verify = Verifier(driver.new("verifier"), "internal", pki.root, upper)
        assert verify(pki.issue("localhost", issuer=upper)) == GOOD
        assert verify(pki.issue("localhost", issuer=lower), lower).status == UNTRUSTED


@internal
def test_a_peers_bytes_are_one_der_certificate_and_nothing_else(verify, pki, tmp_path):
    def disguises(identity):
        (tmp_path / "certificate").write_bytes(identity.der)
        return [
            json.dumps({"kty": "RSA", "n": "AQAB", "e": "AQAB", "x5c": [base64.b64encode(identity.der).decode()]}),
            pkcs12.serialize_key_and_certificates(b"", None, identity.certificate, None, serialization.NoEncryption()),
            windows_path(tmp_path / "certificate"),
            identity.pem,
            identity.der + b"\0",
        ]

    assert verify(pki.server, pki.intermediate) == GOOD
    assert {verify(leaf, pki.intermediate).status for leaf in disguises(pki.server)} <= {446, 447}
    assert {verify(pki.server, issuer).status for issuer in disguises(pki.intermediate)} == {UNTRUSTED}
    smuggled = x509.UnrecognizedExtension(x509.ObjectIdentifier("1.2.3.4"), b"\n" + pki.server.pem)
    assert verify(pki.issue("other.test", extensions=[smuggled]), pki.intermediate).status == 275


@internal
def test_own_chain(verify, pki):
    def chain(store, flags=0):
        status, *elements = verify.subject.own_chain(store, flags)
        return int(status), elements

    direct, lonely = pki.issue("localhost", issuer=pki.root), pki.issue("localhost", self_signed=True)
    assert chain(direct.pem) == (0, [direct.der, pki.root.der])
    assert chain(pki.server.file.read_bytes()) == (0, [pki.server.der, pki.intermediate.der, pki.root.der])
    assert chain(pki.server.pem) == (32, [pki.server.der])
    assert chain(lonely.pem) == (32, [lonely.der])
    assert chain(lonely.pem, ALLOW_UNKNOWN_CA) == (0, [lonely.der])
    assert verify.subject.attempt.own_chain("", 0).status == 272


def test_name_constraints_of_a_root_in_windows_stores_reach_the_leaf(wine, pki, keys):
    """Windows completes the chain from what we built, and so sees the constraints but never the leaf's name: we judge
    the completed chain whole. Critical constraints are applied, so the root issues again for the names they permit."""
    constraints = x509.NameConstraints([x509.DNSName("corp.test")], None)
    bound = pki.issue("Bound root", ca=True, self_signed=True, key=keys[0], extensions=[constraints])
    edited = der.resigned(bound, bound, made_critical(b"\x55\x1d\x1e"))
    bound = Identity(x509.load_der_x509_certificate(edited), bound.key, [], bound.file)
    middle = pki.issue("Below the bound root", issuer=bound, ca=True, key=keys[1])
    with stored(wine, "Root", bound), contextlib.closing(Driver(wine.command(windows_program("test_driver")))) as driver:
        verify = Verifier(driver.new("verifier"), "internal", pki.root, pki.intermediate)
        assert verify(pki.issue("localhost", issuer=middle), middle).status == FORBIDDEN_NAME
        assert verify(pki.issue("www.corp.test", issuer=middle), middle, host="www.corp.test") == GOOD


def test_a_certificate_trusted_twice_still_issues_only_as_a_ca(wine, pki, keys):
    """Configured and in Windows' roots too: neither trust lets it issue what a CA could not."""
    lonely = pki.issue("localhost", self_signed=True)
    shallow = pki.issue("Shallow twice", ca=True, self_signed=True, key=keys[0], path_length=0)
    below_shallow = pki.issue("Below shallow twice", issuer=shallow, ca=True, key=keys[1])
    # A CA whose key may sign CRLs but not certificates.
    crl_only = x509.KeyUsage(False, False, False, False, False, False, True, False, False)
    signs_crls = pki.issue("CRLs only twice", ca=True, self_signed=True, key=keys[2], extensions=[crl_only])
    cases = {
        "issued by a trusted leaf": (lonely, pki.issue("localhost", issuer=lonely)),
        "below a trusted root's path length": (shallow, pki.issue("localhost", issuer=below_shallow)),
        "issued by a trusted root without keyCertSign": (signs_crls, pki.issue("localhost", issuer=signs_crls)),
    }
    verdicts = {}
    with contextlib.ExitStack() as stores:
        for trusted, _ in cases.values():
            stores.enter_context(stored(wine, "Root", trusted))
        with contextlib.closing(Driver(wine.command(windows_program("test_driver")))) as driver:
            verify = Verifier(driver.new("verifier"), "internal", pki.root, pki.intermediate)
            for name, (trusted, leaf) in cases.items():
                sent = [leaf, below_shallow] if trusted is shallow else [leaf]
                verdicts[name] = verify(*sent, trusted=ssl.DER_cert_to_PEM_cert(trusted.der)).status
    assert verdicts == dict.fromkeys(cases, UNTRUSTED)


def purposes(*listed):
    return x509.ExtendedKeyUsage(listed)


SERVER, CLIENT, ANY = ExtendedKeyUsageOID.SERVER_AUTH, ExtendedKeyUsageOID.CLIENT_AUTH, ExtendedKeyUsageOID.ANY_EXTENDED_KEY_USAGE


@every_way
def test_a_certificate_serves_only_for_the_purposes_that_it_and_its_issuers_list(verify, pki, keys):
    def leaf(issuer, *listed):
        return pki.issue("localhost", issuer=issuer, extensions=[purposes(*listed)] if listed else [])

    def ca(*listed):
        return pki.issue("Purposes", issuer=verify.intermediate, ca=True, key=keys[0], extensions=[purposes(*listed)])

    middle, for_clients, for_servers = verify.intermediate, ca(CLIENT), ca(ExtendedKeyUsageOID.CODE_SIGNING, SERVER)
    cases = {
        "a leaf for clients": [leaf(middle, CLIENT), middle],
        "a leaf for signing code": [leaf(middle, ExtendedKeyUsageOID.CODE_SIGNING), middle],
        "a leaf for servers and clients": [leaf(middle, CLIENT, SERVER), middle],
        "a leaf for any purpose": [leaf(middle, ANY), middle],
        "below a CA for clients": [leaf(for_clients), for_clients, middle],
        "below a CA for clients, for servers itself": [leaf(for_clients, SERVER), for_clients, middle],
        "below a CA for servers": [leaf(for_servers), for_servers, middle],
    }
    refused = ["a leaf for clients", "a leaf for signing code", "below a CA for clients",
               "below a CA for clients, for servers itself"]
    expected = dict.fromkeys(cases, 0) | dict.fromkeys(refused, WRONG_USAGE)
    if verify.way == "platform":  # Wine's engine, asked for the purpose, looks at the leaf's list alone.
        expected |= {"a leaf for any purpose": WRONG_USAGE, "below a CA for clients": 0}
        expected["below a CA for clients, for servers itself"] = 0
    assert {name: verify(*sent).status for name, sent in cases.items()} == expected


def with_subject(identity, issuer, *attributes):
    """The certificate with a subject of these (oid, text) attributes, signed again by the issuer."""
    subject = x509.Name([x509.NameAttribute(oid, text) for oid, text in attributes]).public_bytes()
    return der.resigned(identity, issuer, lambda fields: fields[:5] + der.elements(subject) + fields[6:])


@every_way
def test_a_ca_certifies_only_the_names_that_its_constraints_permit(verify, pki, keys):
    """RFC 5280, 4.2.1.10, whether the constraints are critical or not: a CA that many clients must accept marks them
    as not critical. The root may be trusted by Windows, which then only completes the chain above the bound CA."""
    corp = x509.DNSName("corp.test")
    directory = x509.DirectoryName(x509.Name([x509.NameAttribute(NameOID.ORGANIZATION_NAME, "Corp")]))
    constraints = {
        "corp.test": ([corp], None),
        "not corp.test": (None, [corp]),
        "corp.test, 10/8": ([corp, x509.IPAddress(ipaddress.ip_network("10.0.0.0/8"))], None),
        "O=Corp": ([directory], None),
        "mail at corp.test": ([x509.RFC822Name("corp.test")], None),
    }
    bound = {}
    for index, (name, subtrees) in enumerate(constraints.items()):
        ca = pki.issue(f"Bound {index}", issuer=verify.intermediate, ca=True, key=keys[index % 3],
                       extensions=[x509.NameConstraints(*subtrees)])
        bound[name] = ca
    critical = der.resigned(bound["corp.test"], verify.intermediate, made_critical(b"\x55\x1d\x1e"))
    bound["corp.test, critical"] = Identity(x509.load_der_x509_certificate(critical), bound["corp.test"].key,
                                            bound["corp.test"].chain[1:], bound["corp.test"].file)
    # An excluded dNSName written as if it held elements: a constraint that cannot be read allows nothing.
    unread = der.with_extension_value(der.NAME_CONSTRAINTS, "3011 a10f 300d a20b 1609 636f72702e74657374")
    unread = der.resigned(bound["not corp.test"], verify.intermediate, unread)
    bound["not corp.test, unread"] = Identity(x509.load_der_x509_certificate(unread), bound["not corp.test"].key,
                                              bound["not corp.test"].chain[1:], bound["not corp.test"].file)

    def case(ca, *names, subject=None):
        leaf = pki.issue(*names, issuer=bound[ca])
        if subject:
            leaf = with_subject(leaf, bound[ca], *subject)
        host = names[0] if isinstance(names[0], str) else "www.corp.test"
        return host, [leaf, bound[ca], verify.intermediate]

    corp_subject = [(NameOID.ORGANIZATION_NAME, "CORP"), (NameOID.COMMON_NAME, "www.corp.test")]
    cases = {
        "permitted": case("corp.test", "www.corp.test"),
        "permitted, critical": case("corp.test, critical", "www.corp.test"),
        "outside": case("corp.test", "victim.test"),
        "outside, critical": case("corp.test, critical", "victim.test"),
        "one name of two outside": case("corp.test", "www.corp.test", "victim.test"),
        "excluded": case("not corp.test", "www.corp.test"),
        "excluded by a constraint that cannot be read": case("not corp.test, unread", "www.corp.test"),
        "an address within": case("corp.test, 10/8", "www.corp.test", "10.1.2.3"),
        "an address outside": case("corp.test, 10/8", "www.corp.test", "192.168.0.1"),
        "a subject within": case("O=Corp", "www.corp.test", subject=corp_subject),
        "a subject outside": case("O=Corp", "www.corp.test"),
        "a mail address": case("mail at corp.test", "www.corp.test", x509.RFC822Name("a@corp.test")),
    }
    refused = ["outside", "outside, critical", "one name of two outside", "excluded", "an address outside",
               "a subject outside", "excluded by a constraint that cannot be read"]
    # Windows applies constraints on mail addresses, which we refuse rather than apply.
    expected = dict.fromkeys(cases, 0) | dict.fromkeys(refused, FORBIDDEN_NAME)
    if verify.is_internal or verify.is_configured:
        expected["a mail address"] = FORBIDDEN_NAME
    if verify.way == "platform":  # Wine's engine alone judges this chain, and reads the dNSName whatever it holds.
        expected["excluded by a constraint that cannot be read"] = 0
    assert {name: verify(*sent, host=host).status for name, (host, sent) in cases.items()} == expected


@every_way
def test_rsa_keys_shorter_than_1024_bits_are_refused_anywhere_in_the_chain(verify, pki):
    short, enough = rsa.generate_private_key(65537, 512), rsa.generate_private_key(65537, 1024)
    middle = verify.intermediate
    short_ca = pki.issue("Short", issuer=middle, ca=True, key=short)
    enough_ca = pki.issue("Long enough", issuer=middle, ca=True, key=enough)
    cases = {
        "a short leaf": [pki.issue("localhost", issuer=middle, key=short), middle],
        "below a short CA": [pki.issue("localhost", issuer=short_ca), short_ca, middle],
        "a leaf of 1024 bits": [pki.issue("localhost", issuer=middle, key=enough), middle],
        "below a CA of 1024 bits": [pki.issue("localhost", issuer=enough_ca), enough_ca, middle],
    }
    verdicts = {name: verify(*sent).status for name, sent in cases.items()}
    refused = ["a short leaf", "below a short CA"]
    # Wine's engine takes them, as Windows did before 2012.
    assert verdicts == dict.fromkeys(cases, 0) | dict.fromkeys(refused, 0 if verify.way == "platform" else SHORT_KEY)
