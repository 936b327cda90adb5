"""Our TLS engine as the server of OpenSSL's and GnuTLS's clients."""

import pytest

from harness import tls_engine
from harness.programs import run, tool
from harness.servers import LOOPBACK, server, wait_until
from harness.tls_engine import ALL_TLS, TLS10, TLS11, TLS12, TLS13, VERSION_NAMES, assert_completed, echo_server

OPENSSL_VERSIONS = {TLS10: "-tls1", TLS11: "-tls1_1", TLS12: "-tls1_2", TLS13: "-tls1_3"}
GNUTLS_VERSIONS = {TLS10: "TLS1.0", TLS11: "TLS1.1", TLS12: "TLS1.2", TLS13: "TLS1.3"}
VERSIONS_AND_KEYS = [(version, key) for version in OPENSSL_VERSIONS for key in ("rsa", "p256")]
VERSIONS_AND_KEYS += [(TLS12, "ed25519"), (TLS13, "ed25519"), (TLS13, "ed448")]


@pytest.fixture(scope="module")
def keys(tmp_path_factory):
    return tls_engine.Keys(tmp_path_factory.mktemp("keys"))


def talk(command, *steps):
    """Runs a client, and for each (line, cue) types the line and waits for the cue. Gives all that it printed."""
    with server(command, env=tls_engine.PLAIN_OPENSSL) as client:
        for line, cue in steps or [("hello", "\nhello\n")]:
            client.stdin.write(line.encode() + b"\n")
            client.stdin.flush()
            wait_until(lambda: cue in client.output() or client.poll() is not None, cue)
            assert cue in client.output()
        client.stdin.close()
        client.wait(60)
        return client.output()


def s_client(keys, port, *options):
    trust = ["-CAfile", keys.authority, "-verify_return_error", "-cipher", "ALL:@SECLEVEL=0"]
    return [tool("openssl"), "s_client", "-connect", f"{LOOPBACK}:{port}", *trust, *options]


@pytest.mark.parametrize("version, key", VERSIONS_AND_KEYS)
def test_openssl_connects_and_resumes(keys, tmp_path, version, key):
    common = [OPENSSL_VERSIONS[version], "-keylogfile", tmp_path / "theirs"]
    with echo_server(certificate=keys.pem(key), connections=2, keyLog=tmp_path / "ours") as (port, finish):
        talk(s_client(keys, port, *common, "-sess_out", tmp_path / "session"))
        assert "Reused" in talk(s_client(keys, port, *common, "-sess_in", tmp_path / "session"))
        for report, resumed in zip(finish(), [False, True], strict=True):
            assert_completed(report, version=VERSION_NAMES[version], resumed=resumed)
    assert tls_engine.key_log(tmp_path / "ours") == tls_engine.key_log(tmp_path / "theirs")


@pytest.mark.parametrize("version, key", VERSIONS_AND_KEYS)
def test_gnutls_connects_with_a_certificate(keys, version, key):
    own = keys.pem(key if version == TLS13 else "rsa")  # Below TLS 1.3 our server asks only for RSA and DSA.
    options = {"certificate": keys.pem(key), "requireCertificate": True, "trusted": keys.authority}
    with echo_server(**options) as (port, finish):
        priority = f"NORMAL:-VERS-ALL:+VERS-{GNUTLS_VERSIONS[version]}"
        files = ["--x509cafile", keys.authority, "--x509certfile", own, "--x509keyfile", own]
        talk([tool("gnutls-cli"), LOOPBACK, "-p", port, "--verify-hostname=localhost", "--priority", priority, *files])
        assert_completed(*finish(), version=VERSION_NAMES[version])


@pytest.mark.parametrize(
    "key, cipher, suite",
    [
        ("rsa", "AES128-SHA256", "TLS_RSA_WITH_AES_128_CBC_SHA256"),
        ("rsa", "DHE-RSA-AES256-GCM-SHA384", "TLS_DHE_RSA_WITH_AES_256_GCM_SHA384"),
        ("dsa", "DHE-DSS-AES128-SHA", "TLS_DHE_DSS_WITH_AES_128_CBC_SHA"),
        ("rsa", "AECDH-AES128-SHA", "TLS_ECDH_ANON_WITH_AES_128_CBC_SHA"),
    ],
)
def test_other_key_exchanges_and_a_renegotiation(keys, key, cipher, suite):
    with echo_server(certificate=keys.pem(key), suites=suite) as (port, finish):
        command = s_client(keys, port, "-tls1_2", "-cipher", f"{cipher}:@SECLEVEL=0")
        talk(command, ("one", "\none\n"), ("R", "RENEGOTIATING"), ("two", "two\n"))
        assert_completed(*finish(), suite=suite, renegotiations=1)


def test_a_retry_with_and_without_a_ticket(keys, tmp_path):
    with echo_server(certificate=keys.pem("p256"), groups13="ffdhe_3072", connections=2) as (port, finish):
        for option in ("-sess_out", "-sess_in"):
            talk(s_client(keys, port, option, tmp_path / "session"))
        for report, resumed in zip(finish(), [False, True], strict=True):
            assert_completed(report, retried=True, resumed=resumed, exchange="ffdhe_3072")


@pytest.mark.parametrize(
    "options, accepted",
    [({}, True), ({"groups13": "ecdhe_secp256r1"}, False), ({"requireCertificate": True}, False)],
    ids=["accepted", "skipped-after-a-retry", "skipped-with-its-ticket"],
)
def test_early_data(keys, tmp_path, options, accepted):
    (tmp_path / "early").write_text("early bytes\n")
    files = {"certificate": keys.pem("p256"), "trusted": keys.authority}
    with echo_server(earlyData=100, connections=2, **files, **options) as (port, finish):
        command = s_client(keys, port, "-cert", keys.pem("p256"))
        talk([*command, "-sess_out", tmp_path / "session"])
        output = talk([*command, "-sess_in", tmp_path / "session", "-early_data", tmp_path / "early"])
        assert_completed(finish()[1], early=12 if accepted else 0)
    assert f"Early data was {'accepted' if accepted else 'rejected'}" in output


@pytest.mark.parametrize("mask, version, mark", [(ALL_TLS, TLS12, "01"), (ALL_TLS, TLS10, "00"), (TLS12, TLS12, None)])
def test_the_downgrade_mark(keys, mask, version, mark):
    with echo_server(certificate=keys.pem("p256"), mask=mask) as (port, _):
        output = run(*s_client(keys, port, OPENSSL_VERSIONS[version], "-msg"), text=True).stdout
    hello = "".join(output.split("ServerHello\n")[1].split()[:38])
    assert hello.endswith(b"DOWNGRD".hex() + mark) if mark else b"DOWNGRD".hex() not in hello


@pytest.mark.parametrize(
    "sigalgs, digest, kind",
    [("RSA+SHA512", "SHA512", "RSA"), ("rsa_pss_rsae_sha256", "SHA256", "RSA-PSS"), ("RSA+SHA1", "SHA1", "RSA")],
)
def test_the_key_exchange_is_signed_as_the_client_asked(keys, sigalgs, digest, kind):
    with echo_server(certificate=keys.pem("rsa")) as (port, finish):
        output = talk(s_client(keys, port, "-tls1_2", "-sigalgs", sigalgs))
        assert_completed(*finish(), version="TLS1.2")
    assert f"Peer signing digest: {digest}\n" in output
    assert f"Peer signature type: {kind}\n" in output


@pytest.mark.parametrize("option, sent", [([], True), (["-no_middlebox"], False)], ids=["middlebox", "plain"])
def test_a_change_cipher_spec_for_middleboxes(keys, option, sent):
    with echo_server(certificate=keys.pem("p256")) as (port, finish):
        output = talk(s_client(keys, port, "-tls1_3", "-msg", *option))
        assert_completed(*finish(), version="TLS1.3")
    # The header of a record of type 20 that is one byte long: OpenSSL names no ChangeCipherSpec in TLS 1.3.
    assert ("<<< TLS 1.2, RecordHeader [length 0005]\n    14 03 03 00 01\n" in output) == sent


@pytest.fixture(scope="module")
def pss(tmp_path_factory):
    """A certificate whose key may make PSS signatures and nothing else: in "both.pem" with that key, alone, and in
    "other.pem" with a private key that is not its own."""
    folder = tmp_path_factory.mktemp("pss")
    files = ["-keyout", folder / "key.pem", "-out", folder / "certificate.pem"]
    key = ["-newkey", "rsa-pss", "-pkeyopt", "rsa_keygen_bits:2048", "-noenc"]
    run(tool("openssl"), "req", "-x509", *key, *files, "-subj", "/CN=localhost", "-days", "2")
    run(tool("openssl"), "genpkey", "-algorithm", "rsa", "-pkeyopt", "rsa_keygen_bits:2048", "-out", folder / "other.key")
    for name, key in [("both.pem", "key.pem"), ("other.pem", "other.key")]:
        (folder / name).write_bytes((folder / "certificate.pem").read_bytes() + (folder / key).read_bytes())
    return folder


def pss_client(pss, port, *options):
    trust = ["-CAfile", pss / "certificate.pem", "-verify_return_error"]
    return [tool("openssl"), "s_client", "-connect", f"{LOOPBACK}:{port}", *trust, *options]


@pytest.mark.parametrize(
    "options, digest",
    [
        (["-tls1_3"], "SHA256"),
        (["-tls1_3", "-sigalgs", "rsa_pss_rsae_sha256:rsa_pss_pss_sha384"], "SHA384"),
        (["-tls1_2", "-cipher", "ECDHE-RSA-AES128-GCM-SHA256:AES128-SHA256"], "SHA256"),
    ],
)
def test_a_pss_key_signs_under_the_schemes_of_a_pss_key(pss, options, digest):
    with echo_server(certificate=pss / "both.pem") as (port, finish):
        output = talk(pss_client(pss, port, *options))
        assert_completed(*finish())
    assert f"Peer signing digest: {digest}\n" in output
    assert "Peer signature type: RSA-PSS\n" in output


@pytest.mark.parametrize(
    "file, options",
    [
        ("both.pem", ["-tls1_3", "-sigalgs", "rsa_pss_rsae_sha256"]),
        ("both.pem", ["-tls1_2", "-sigalgs", "rsa_pss_rsae_sha256:RSA+SHA256"]),
        ("both.pem", ["-tls1_2", "-cipher", "AES128-SHA256"]),
        ("certificate.pem", ["-tls1_3"]),
        ("certificate.pem", ["-tls1_2", "-cipher", "ECDHE-RSA-AES128-GCM-SHA256"]),
        ("certificate.pem", ["-tls1_2", "-cipher", "AES128-SHA256"]),
        ("other.pem", ["-tls1_3"]),
        ("other.pem", ["-tls1_2", "-cipher", "ECDHE-RSA-AES128-GCM-SHA256:AES128-SHA256"]),
    ],
    ids=["rsae-13", "rsae-12", "key-transport", "no-key-13", "no-key-ecdhe", "no-key-transport", "other-13", "other-12"],
)
def test_a_key_that_fits_nothing_offered_is_refused_at_the_hello(pss, file, options):
    with echo_server(certificate=pss / file) as (port, finish):
        result = run(*pss_client(pss, port, *options), check=False, text=True)
        (report,) = finish()
    assert "alert handshake failure" in result.stdout + result.stderr
    assert report["status"] != 0
    assert "Could not agree on a " in report["error"]
