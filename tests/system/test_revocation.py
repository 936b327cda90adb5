"""CRL and OCSP checks, against served lists, `openssl ocsp` and forged answers."""

import datetime
import re

import pytest
from cryptography import x509
from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.serialization import Encoding, pkcs7
from cryptography.x509 import ocsp
from cryptography.x509.oid import AuthorityInformationAccessOID as Access
from harness.pki import new_key
from harness.programs import run, tool
from harness.scripted_http import answer, redirect, scripted_http
from harness.servers import LOOPBACK, free_port, server
from harness.tls_peer import ENGINE, ENGINE_13, SCHANNEL
from harness.verifiers import WAYS

CRL, STRICT_CRL, OCSP, STRICT_OCSP = 1, 2, 4, 8
WHEN = datetime.datetime(2020, 2, 3, 4, 5, 6)
OCSP_SIGNING = x509.ExtendedKeyUsage([x509.oid.ExtendedKeyUsageOID.OCSP_SIGNING])
REVOKED_BY_CRL = "The certificate was revoked. The revocation date is: 20200203040506Z"
REVOKED_BY_OCSP = "Certificate is revoked, RevocationTime: 20200203040506, RevokeReason: 1"

every_way = pytest.mark.parametrize("verify", WAYS, indirect=True)
both_verifiers = pytest.mark.parametrize("verify", ["internal, configured", "platform"], indirect=True)
internal = pytest.mark.parametrize("verify", ["internal, configured"], indirect=True)


@pytest.fixture
def site():
    """Fetches go through WinINet, which keeps connections for later fetches, so each answer says that it closes."""
    with scripted_http(says_it_closes=True) as server:
        yield server


@pytest.fixture(scope="module")
def other_key():
    return new_key()


def points(*urls):
    names = ([x509.UniformResourceIdentifier(url)] for url in urls)
    return x509.CRLDistributionPoints(x509.DistributionPoint(name, None, None, None) for name in names)


def responder(url, issuer_url=None):
    places = [(Access.OCSP, url), (Access.CA_ISSUERS, issuer_url)]
    return x509.AuthorityInformationAccess(
        x509.AccessDescription(method, x509.UniformResourceIdentifier(place)) for method, place in places if place
    )


def crl(issuer, *serials, key=None):
    builder = x509.CertificateRevocationListBuilder(issuer.certificate.subject, WHEN, datetime.datetime(2099, 1, 1))
    for serial in serials:
        builder = builder.add_revoked_certificate(x509.RevokedCertificateBuilder(serial, WHEN).build())
    builder = builder.add_extension(x509.CRLNumber(1), critical=False)
    return builder.sign(key or issuer.key, hashes.SHA256()).public_bytes(Encoding.DER)


def says_good(leaf, issuer, signer, attach=True):
    """An OCSP answer that anyone may sign."""
    builder = ocsp.OCSPResponseBuilder().responder_id(ocsp.OCSPResponderEncoding.HASH, signer.certificate)
    builder = builder.add_response(
        leaf.certificate, issuer.certificate, hashes.SHA1(), ocsp.OCSPCertStatus.GOOD, WHEN, None, None, None
    )
    builder = builder.certificates([signer.certificate]) if attach else builder
    return builder.sign(signer.key, hashes.SHA256()).public_bytes(Encoding.DER)


def openssl_responder(folder, issuer, signer, good=(), revoked=()):
    """The command line of `openssl ocsp`, which calls every other certificate unknown."""
    rows = [("V", "", leaf) for leaf in good] + [("R", "200203040506Z,keyCompromise", leaf) for leaf in revoked]
    (folder / "index").write_text(
        "".join(
            f"{state}\t490101000000Z\t{why}\t{leaf.certificate.serial_number:04X}\tunknown\t/CN={number}\n"
            for number, (state, why, leaf) in enumerate(rows)
        )
    )
    return [tool("openssl"), "ocsp", "-index", folder / "index", "-CA", issuer.file, "-rsigner", signer.file]


def check(verify, leaf, modes, refusal, text, passes_leniently=False):
    """Checks the lenient and the strict verdict. Only the platform's path has one status for every refusal."""
    refused = (280 if refusal and verify.way == "platform" else refusal, text)
    verdicts = [verify(leaf, verify.intermediate, revocation=mode) for mode in modes]
    assert verdicts == [(0, "OK") if passes_leniently else refused, refused]


@every_way
def test_crl(verify, pki, site, other_key):
    issuer, url, modes = verify.intermediate, site.url("/crl"), (CRL, STRICT_CRL)
    leaf = pki.issue("localhost", issuer=issuer, serial=0xF3, extensions=[points("ldap://nowhere/crl", url)])
    no_answer = f"Failed to get a valid response from the CRL server: {url}"
    site.script["/moved"] = answer(crl(issuer, 0xF3))
    for served, *outcome in [
        (answer(crl(issuer)), 0, "OK"),
        (answer(crl(issuer, 0x3, 0xF30, 0x1F3)), 0, "OK"),
        (answer(crl(issuer, 0x3, 0xF3)), 280, REVOKED_BY_CRL),
        (redirect(site.url("/moved")), 280, REVOKED_BY_CRL),
        (answer(crl(issuer), status="404 Not Found"), 280, no_answer, True),
        (answer(b"<html>Welcome to the hotel</html>"), 447, no_answer),
        (
            answer(crl(issuer, key=other_key)),
            280,
            "Server CRL cert check failed: CRL signature doesn't match CA calculated.",
        ),
        (answer(crl(verify.root, 0xF3)), 280, no_answer, True),
    ]:
        site.script["/crl"] = served
        check(verify, leaf, modes, *outcome)


@both_verifiers
def test_nothing_to_ask(verify, pki):
    closed = f"http://{LOOPBACK}:{free_port()}/"
    no_crl = "CRL check failed: CRL is not supported by the certificate."
    for extensions, modes, text in [
        ([], (CRL, STRICT_CRL), no_crl),
        ([points("ldap://nowhere/crl")], (CRL, STRICT_CRL), no_crl),
        ([points(closed)], (CRL, STRICT_CRL), f"Failed to get a valid response from the CRL server: {closed}"),
        ([], (OCSP, STRICT_OCSP), "OCSP check failed: OCSP is not supported by the certificate."),
        ([responder(closed)], (OCSP, STRICT_OCSP), f"Failed to get a valid response from the OCSP server: {closed}"),
    ]:
        check(verify, pki.issue("localhost", issuer=verify.intermediate, extensions=extensions), modes, 280, text, True)


@every_way
def test_a_revoked_intermediate_is_found_after_ocsp_has_passed(verify, pki, site, other_key):
    middle = pki.issue("Revoked", issuer=verify.root, ca=True, key=other_key, extensions=[points(site.url("/root"))])
    extensions = [points(site.url("/middle")), responder(site.url("/ocsp"))]
    leaf = pki.issue("localhost", "127.0.0.1", issuer=middle, extensions=extensions)
    site.script |= {"/middle": answer(crl(middle)), "/ocsp": answer(says_good(leaf, middle, middle))}
    assert verify(leaf, middle, revocation=STRICT_CRL) == (0, "OK")  # Strictness is for the leaf.
    site.script["/root"] = answer(crl(verify.root, middle.certificate.serial_number))
    assert verify(leaf, middle, revocation=CRL | OCSP, host="127.0.0.1") == (280, REVOKED_BY_CRL)


@every_way
def test_an_untrusted_certificate_has_nothing_fetched(verify, pki, site):
    leaf = pki.issue("localhost", self_signed=True, extensions=[points(site.url()), responder(site.url())])
    assert "not trusted by the trust provider" in verify(leaf, revocation=CRL | OCSP).text
    assert not site.requests


@pytest.mark.parametrize("verify", ["internal, configured", "platform, configured"], indirect=True)
def test_nothing_is_fetched_for_what_a_peer_puts_above_the_trusted_certificate(verify, pki, site, other_key):
    stranger = pki.issue("Stranger", ca=True, self_signed=True, key=other_key, extensions=[points(site.url("/2"))])
    copy = pki.issue(verify.root.name, issuer=stranger, ca=True, key=verify.root.key, extensions=[points(site.url("/1"))])
    leaf = pki.issue("localhost", issuer=verify.intermediate, extensions=[points(site.url("/crl"))])
    site.script["/crl"] = answer(crl(verify.intermediate))
    assert verify(leaf, copy, stranger, trusted=verify.intermediate.pem, revocation=STRICT_CRL) == (0, "OK")
    assert len(site.requests) == 1


@both_verifiers
@pytest.mark.parametrize("delegated", [False, True])
def test_ocsp_against_openssl(verify, pki, tmp_path, delegated):
    issuer, port = verify.intermediate, free_port()
    good, revoked, unknown = (
        pki.issue("localhost", issuer=issuer, serial=serial, extensions=[responder(f"http://{LOOPBACK}:{port}/")])
        for serial in (0x7001, 0xF002, 0x7003)
    )
    signer = pki.issue("responder", issuer=issuer, extensions=[OCSP_SIGNING]) if delegated else issuer
    command = openssl_responder(tmp_path, issuer, signer, [good], [revoked]) + ([] if delegated else ["-resp_no_certs"])
    with server([*command, "-port", port], port=port):
        for leaf, *outcome in [(good, 0, "OK"), (revoked, 275, REVOKED_BY_OCSP), (unknown, 275, "Unknown certificate")]:
            check(verify, leaf, (OCSP, STRICT_OCSP), *outcome)


@both_verifiers
def test_forged_and_broken_ocsp_answers(verify, pki, site, other_key):
    issuer = verify.intermediate
    leaf = pki.issue("localhost", issuer=issuer, extensions=[responder(site.url())])
    namesake = pki.issue(issuer.name, ca=True, self_signed=True, key=other_key)
    longer_usage = x509.ExtendedKeyUsage([x509.ObjectIdentifier("1.3.6.1.5.5.7.3.90")])

    def by(appointer, *extensions, **options):
        return says_good(leaf, issuer, pki.issue("responder", issuer=appointer, extensions=extensions, **options))

    untrusted = "Untrusted certificate is used to sign the response"
    good = says_good(leaf, issuer, issuer, attach=False)
    for served, *outcome in [
        (good, 0, "OK"),
        (by(issuer, OCSP_SIGNING), 0, "OK"),
        (says_good(leaf, issuer, namesake), 275, untrusted),
        (by(namesake, OCSP_SIGNING), 275, untrusted),
        (by(issuer), 275, untrusted),
        (by(issuer, longer_usage), 275, untrusted),
        (by(issuer, OCSP_SIGNING, days=(-9, -1)), 275, untrusted),
        (says_good(leaf, issuer, namesake, attach=False), 275, "Invalid signature value"),
        (good.replace(b"20200203", b"20210203"), 275, "Invalid signature value"),
        (says_good(pki.issue("localhost", issuer=issuer), issuer, issuer), 275, "Invalid response"),
        (bytes.fromhex("30030a0106"), 275, "Request unauthorized"),
        (bytes.fromhex("30030a0104"), 275, "Unknown response status: 4"),
        (bytes.fromhex("30030a0100"), 275, "ResponseTypes field is missed"),
        (b"<html>Welcome to the hotel</html>", 447, "Invalid response"),
    ]:
        site.script["/"] = answer(served)
        check(verify, leaf, (OCSP, STRICT_OCSP), *outcome)
    assert (site.requests[0].method, site.requests[0].header("Content-Type")) == ("POST", "application/ocsp-request")


@internal
def test_an_issuer_outside_the_chain_must_have_signed_the_certificate(verify, pki, site, other_key):
    issuer = verify.intermediate
    namesake = pki.issue(issuer.name, ca=True, self_signed=True, key=other_key)
    extensions = [responder(site.url("/ocsp"), site.url("/issuer")), points(site.url("/crl"))]
    leaf = pki.issue("localhost", issuer=issuer, extensions=extensions)
    for served, signer, verdict in [
        (answer(issuer.der), issuer, (0, "OK")),
        (answer(namesake.pem + issuer.pem), issuer, (0, "OK")),
        (answer(pkcs7.serialize_certificates([issuer.certificate], Encoding.DER)), issuer, (0, "OK")),
        (answer(namesake.der), namesake, (275, f"Failed to find the Issuer of the certificate: CN={issuer.name}")),
        (answer(b"garbage"), issuer, (280, "Failed to decode the Issuer certificate")),
        (answer(status="404 Not Found"), issuer, (280, f"Failed to get the Issuer from the url: {site.url('/issuer')}")),
    ]:
        site.script |= {"/issuer": served, "/ocsp": answer(says_good(leaf, signer, signer))}
        assert verify(leaf, trusted=leaf.pem, revocation=STRICT_OCSP) == verdict
    site.script["/crl"] = answer(crl(namesake))
    assert verify(leaf, namesake, trusted=leaf.pem, revocation=STRICT_CRL).status == 280


@internal
def test_a_signed_request_with_a_nonce(verify, pki, tmp_path):
    issuer = verify.root
    leaf = pki.issue("localhost", issuer=issuer, serial=0x7001)

    def request(nonce):
        extensions = bytes.fromhex("3015 3013 06092b0601050507300102 0406 0404") + nonce
        return verify.subject.ocsp_request(issuer.der, leaf.file.read_bytes(), "dns:asker.test", extensions)

    (tmp_path / "request").write_bytes(request(b"once"))
    command = openssl_responder(tmp_path, issuer, issuer, [leaf])
    shown = run(*command, "-reqin", "request", "-respout", "response", "-req_text", cwd=tmp_path, text=True).stdout
    assert re.search(r"DNS:asker.test.*Hash Algorithm: sha256.*Signature Algorithm: sha1WithRSA", shown, re.S)
    response = (tmp_path / "response").read_bytes()
    verify.subject.ocsp_response(response)
    request(b"anew")
    assert verify.subject.attempt.ocsp_response(response)[:2] == (275, "Invalid Nonce response")


@pytest.mark.parametrize("provider", [SCHANNEL, ENGINE, ENGINE_13], ids=lambda provider: provider.name)
@pytest.mark.parametrize("setting", ["CheckCRL=2", "CheckOCSP=2"])
def test_the_fetch_runs_inside_a_handshake(pki, driver, site, provider, setting):
    issuer = pki.intermediate
    extensions = [points(site.url("/crl")), responder(site.url("/ocsp"))]
    good, revoked = (pki.issue(LOOPBACK, extensions=extensions) for _ in range(2))
    site.script["/crl"] = answer(crl(issuer, revoked.certificate.serial_number))
    site.script["/ocsp"] = answer(says_good(good, issuer, issuer))
    http = driver.new("http", *provider.settings, setting)
    for leaf, requests in [(good, 1), (revoked, 0)]:
        with scripted_http({"*": answer(b"hello")}, tls=leaf.context(provider.version)) as origin:
            assert (http.attempt.get(origin.url()).status == 0, len(origin.requests)) == (leaf is good, requests)
    assert len(site.requests) == 2
