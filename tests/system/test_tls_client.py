"""Our TLS engine as the client of OpenSSL, GnuTLS, the JDK and nginx."""

import collections
import contextlib
from pathlib import Path

import pytest

from harness import tls_engine
from harness.programs import run, tool
from harness.servers import LOOPBACK, free_port, is_listening, server, wait_until
from harness.tls_engine import ALL_TLS, SSL3, TLS10, TLS11, TLS12, TLS13, VERSION_NAMES, assert_completed
from harness.web import nginx

MEGABYTE = tls_engine.text_lines(1 << 20)
JDK_TLS, JDK_SSL = "TLSv1,TLSv1.2,TLSv1.3", "SSLv2Hello,SSLv3"


@pytest.fixture(scope="module")
def keys(tmp_path_factory):
    return tls_engine.Keys(tmp_path_factory.mktemp("keys"))


@pytest.fixture
def connect(keys, tmp_path):
    def connect_trusting_our_authority(port, *arguments, **options):
        return tls_engine.connect(tmp_path, port, *arguments, trusted=keys.authority, **options)

    return connect_trusting_our_authority


@contextlib.contextmanager
def openssl(keys, key, *options):
    port = free_port()
    common = ["-accept", f"{LOOPBACK}:{port}", "-cert", keys.pem(key), "-cipher", "ALL:@SECLEVEL=0"]
    with server([tool("openssl"), "s_server", *common, *options], port=port, env=tls_engine.PLAIN_OPENSSL) as process:
        process.port = port
        yield process


def reversed_lines(text):
    return b"".join(line[::-1] + b"\n" for line in text.splitlines())


@pytest.mark.parametrize(
    "version, suite, key, group",
    [
        (TLS13, "TLS_AES_256_GCM_SHA384", "rsa", "ecdhe_x25519"),
        (TLS13, "TLS_AES_128_GCM_SHA256", "p256", "ecdhe_secp256r1"),
        (TLS13, "TLS_CHACHA20_POLY1305_SHA256", "ed25519", "ecdhe_x448"),
        (TLS13, "TLS_AES_128_GCM_SHA256", "ed448", "ecdhe_secp384r1"),
        (TLS13, "TLS_AES_128_GCM_SHA256", "p384", "ecdhe_secp521r1"),
        (TLS13, "TLS_AES_128_GCM_SHA256", "p521", "ffdhe_2048"),
        (TLS13, "TLS_AES_128_GCM_SHA256", "p256", "ffdhe_8192"),
        (TLS12, "TLS_ECDHE_RSA_WITH_AES_256_GCM_SHA384", "rsa", "ecdhe_secp521r1"),
        (TLS12, "TLS_ECDHE_ECDSA_WITH_AES_256_CBC_SHA384", "p384", "ecdhe_secp384r1"),
        (TLS12, "TLS_DHE_DSS_WITH_AES_128_GCM_SHA256", "dsa", None),
        (TLS12, "TLS_RSA_WITH_AES_128_CBC_SHA256", "rsa", None),
        (TLS11, "TLS_ECDHE_ECDSA_WITH_AES_128_CBC_SHA", "p256", "ecdhe_secp256r1"),
        (TLS11, "TLS_DHE_DSS_WITH_AES_256_CBC_SHA", "dsa", None),
        (TLS10, "TLS_DHE_RSA_WITH_AES_128_CBC_SHA", "rsa", None),
        (TLS10, "TLS_RSA_WITH_AES_256_CBC_SHA", "rsa", None),
    ],
)
def test_a_megabyte_each_way_under_the_same_secrets(keys, connect, tmp_path, version, suite, key, group):
    groups = {name: group for name in ("groups12", "groups13", "shares") if group}
    with openssl(keys, key, "-rev", "-keylogfile", tmp_path / "theirs") as peer:
        [report], answer = connect(peer.port, MEGABYTE, mask=version, suites=suite, keyLog=tmp_path / "ours", **groups)
    assert_completed(report, version=VERSION_NAMES[version], suite=suite, retried=False)
    assert answer == reversed_lines(MEGABYTE)
    assert tls_engine.key_log(tmp_path / "ours") == tls_engine.key_log(tmp_path / "theirs") != []


@pytest.mark.parametrize(
    "key, option, version",
    [(key, "-tls1_2", "TLS1.2") for key in ("rsa", "ed25519", "ed448")] + [("rsa", "-tls1", "TLS1")],
)
def test_the_hello_for_tls13_also_serves_an_older_server(keys, connect, key, option, version):
    with openssl(keys, key, "-rev", "-alpn", "h2", option) as peer:
        [report], _ = connect(peer.port, alpn="http/1.1,h2")
    assert_completed(report, version=version, alpn="h2")


@pytest.mark.parametrize(
    "mask, options, expected",
    [
        (TLS12, ["-no_ticket"], {}),
        (TLS10, ["-no_cache"], {}),
        (TLS12, ["-no_cache"], {}),
        (ALL_TLS, ["-no_ticket", "-tls1_2"], {"version": "TLS1.2"}),
        (ALL_TLS, [], {"version": "TLS1.3", "retried": False}),
        (ALL_TLS, ["-groups", "X448"], {"exchange": "ecdhe_x448", "retried": True}),
    ],
    ids=["id", "ticket-1.0", "ticket-1.2", "id-in-the-new-hello", "psk", "psk-after-retry"],
)
def test_resumption_stays_with_its_host(keys, connect, mask, options, expected):
    with openssl(keys, "p256", "-rev", *options) as peer:
        hosts = "localhost,localhost,localhost,elsewhere"
        reports, _ = connect(peer.port, mask=mask, connections=4, hosts=hosts, shares="ecdhe_x25519")
    for report, resumed in zip(reports, [False, True, True, False], strict=True):
        assert_completed(report, resumed=resumed, **expected)


@pytest.mark.parametrize(
    "version, key",
    [(TLS13, "rsa"), (TLS13, "p384"), (TLS13, "ed448"), (TLS10, "rsa"), (TLS10, "p256"), (TLS11, "dsa")]
    + [(TLS12, key) for key in ("rsa", "dsa", "p256", "ed25519")],
)
def test_client_certificates(keys, connect, version, key):
    with openssl(keys, "rsa", "-rev", "-Verify", "1", "-verify_return_error", "-CAfile", keys.authority) as peer:
        [report], answer = connect(peer.port, mask=version, certificate=keys.pem(key))
        assert answer == b"olleh\n", report
        [report], answer = connect(peer.port, mask=version)
        assert answer == b"" and report["error"].startswith("Received fatal alert: ")


@pytest.mark.parametrize("version", [TLS12, TLS13])
def test_a_client_certificate_with_a_pss_key_signs_with_pss(keys, connect, tmp_path, version):
    files = ["-keyout", tmp_path / "key.pem", "-out", tmp_path / "certificate.pem", "-subj", "/CN=client"]
    key = ["-newkey", "rsa-pss", "-pkeyopt", "rsa_keygen_bits:2048", "-noenc", "-days", "2"]
    run(tool("openssl"), "req", "-x509", *key, *files)
    own = tmp_path / "both.pem"
    own.write_bytes((tmp_path / "certificate.pem").read_bytes() + (tmp_path / "key.pem").read_bytes())
    trust = ["-Verify", "1", "-verify_return_error", "-CAfile", tmp_path / "certificate.pem"]
    with openssl(keys, "rsa", "-rev", *trust) as peer:
        [report], answer = connect(peer.port, mask=version, certificate=own)
        assert answer == b"olleh\n", report


@pytest.mark.parametrize("mask", [TLS10, ALL_TLS])
def test_the_server_renegotiates_to_ask_for_a_certificate(keys, mask):
    with openssl(keys, "rsa", "-no_tls1_3", "-CAfile", keys.authority, "-state") as peer:
        files = {"certificate": keys.pem("p256"), "trusted": keys.authority}
        with server(tls_engine.command("client", port=peer.port, mask=mask, expect=3, **files)) as client:
            for line, cue, count in ((b"R\n", "write finished", 1), (b"ok\n", "write finished", 2)):
                wait_until(lambda: peer.output().count(cue) == count, cue)
                peer.stdin.write(line)
                peer.stdin.flush()
            [report] = wait_until(lambda: tls_engine.reports(client.output()), "the report")
        assert "read certificate verify" in peer.output()
    assert_completed(report, renegotiations=1, received=3)


@pytest.mark.parametrize(
    "version, suite",
    [
        (TLS13, "TLS_AES_128_GCM_SHA256"),
        (TLS12, "TLS_ECDHE_RSA_WITH_3DES_EDE_CBC_SHA"),
        (TLS11, "TLS_ECDH_ANON_WITH_AES_128_CBC_SHA"),
        (TLS10, "TLS_RSA_WITH_RC4_128_MD5"),
    ],
)
def test_gnutls(keys, connect, tmp_path, version, suite):
    port, pem = free_port(), keys.pem("rsa")
    priority = "NORMAL:+3DES-CBC:+ARCFOUR-128:+MD5:+ANON-ECDH"
    options = ["--echo", "-q", "-p", port, "--priority", priority, "--x509certfile", pem, "--x509keyfile", pem]
    with server([tool("gnutls-serv"), *options], port=port, env={"SSLKEYLOGFILE": str(tmp_path / "theirs")}):
        [report], answer = connect(port, MEGABYTE, mask=version, suites=suite, keyLog=tmp_path / "ours")
    assert_completed(report, version=VERSION_NAMES[version], suite=suite)
    assert answer == MEGABYTE
    assert tls_engine.key_log(tmp_path / "ours") == tls_engine.key_log(tmp_path / "theirs")


def test_nginx_with_alpn_in_tls13(keys, connect):
    pem = keys.pem("p256")
    settings = f"ssl_protocols TLSv1.3; ssl_certificate {pem}; ssl_certificate_key {pem};"
    with nginx(listen="ssl", locations=settings) as site:
        (site.root / "file").write_bytes(MEGABYTE)
        [report], answer = connect(site.port, b"GET /file HTTP/1.0\r\n\r\n", expect=1 << 30, alpn="http/1.1")
    assert_completed(report, version="TLS1.3", alpn="http/1.1")
    assert answer.endswith(MEGABYTE)


@pytest.fixture(scope="module")
def jdk(keys):
    """Gives the port of the JDK server that has the key for a suite, and speaks those protocols."""
    ports = {(kind, protocols): free_port() for kind in ("rsa", "dsa", "p256") for protocols in (JDK_TLS, JDK_SSL)}
    arguments = [word for (kind, protocols), port in ports.items() for word in (port, protocols, keys.pkcs12(kind))]
    source = Path(tls_engine.__file__).with_name("EchoServer.java")

    def port_for(suite, protocols=JDK_TLS):
        kind = "dsa" if "DSS" in suite else "p256" if "ECDSA" in suite or "ECDH_RSA" in suite else "rsa"
        return ports[kind, protocols]

    command = [tool("java"), "-XX:TieredStopAtLevel=1", source, *arguments]
    with server(command, ready=lambda _: all(map(is_listening, ports.values()))):
        yield port_for


def test_every_suite_but_those_with_a_static_dh_certificate(jdk, connect):
    catalogue = [line.split() for line in run(*tls_engine.command("suites"), text=True).stdout.splitlines()]
    spoken = [row for row in catalogue if not row[0].startswith(("TLS_DH_RSA_", "TLS_DH_DSS_"))]
    assert len(spoken) == 73
    runs = collections.defaultdict(list)
    for suite, oldest in spoken:
        runs[jdk(suite), {0x301: TLS10, 0x303: TLS12, 0x304: TLS13}[int(oldest)]].append(suite)
    for (port, version), suites in runs.items():
        each = {"connections": len(suites), "suiteOfEach": ",".join(suites), "reuse": False}
        reports, _ = connect(port, b"hello\n", mask=version, weak=True, shares="ecdhe_x25519", **each)
        for report, suite in zip(reports, suites, strict=True):
            assert_completed(report, suite=suite, received=6)


@pytest.mark.parametrize(
    "suite",
    [
        # No plain RSA: the JDK expects that ClientKeyExchange in the form of the version offered, not the one agreed.
        "TLS_DHE_RSA_WITH_3DES_EDE_CBC_SHA",
        "TLS_DH_anon_WITH_RC4_128_MD5",
        "TLS_DHE_DSS_WITH_AES_128_CBC_SHA",
        "TLS_DHE_RSA_EXPORT_WITH_DES40_CBC_SHA",
    ],
)
def test_ssl3_after_a_hello_in_the_format_of_ssl2(jdk, connect, suite):
    [report], answer = connect(jdk(suite, JDK_SSL), MEGABYTE, mask=SSL3 | TLS10, suites=suite, weak=True)
    assert_completed(report, version="SSL3", suite=suite)
    assert answer == MEGABYTE
