"""HTTPS: the Download command in a real installer, and the HTTP component over each provider of TLS."""

import contextlib
import gzip
import hashlib
import random
import secrets
import ssl
import time

import pytest
from cryptography import x509
from harness import der
from harness.installer import Matches
from harness.pki import Identity
from harness.programs import tool
from harness.scripted_http import answer, chunked, head, kept, redirect, scripted_http
from harness.servers import LOOPBACK, free_port, server
from harness.tcp_peer import TcpPeer, closed_port
from harness.tls_engine import PLAIN_OPENSSL
from harness.tls_peer import ALERT, APPLICATION_DATA, ENGINE, ENGINE_13, SCHANNEL, over_tls, record, relay
from harness.web import nginx_tls

TEXT = b"version 2.0\r\n" * 20
BULK = random.Random(1).randbytes(5 << 20)
REFUSED = "Server certificate verification failed. Connection aborted."
NOT_AN_ADDRESS = (
    "The host address is invalid: a number must be four decimal parts "
    "from 0 to 255, without leading zeros."
)

each_provider = pytest.mark.parametrize("provider", [SCHANNEL, ENGINE, ENGINE_13], ids=lambda provider: provider.name)


@pytest.fixture(scope="module")
def impostors(pki):
    """Servers that no client may trust to be 127.0.0.1."""
    stranger = pki.new_root()
    return {
        "unknown root, not sent": pki.issue("127.0.0.1", issuer=stranger),
        "unknown root, sent": pki.issue("127.0.0.1", issuer=stranger, send_root=True),
        "self-signed": pki.issue("127.0.0.1", self_signed=True),
        "expired": pki.issue("127.0.0.1", days=(-9, -2)),
        "expired issuer": pki.issue("127.0.0.1", issuer=pki.issue("Old", issuer=pki.root, ca=True, days=(-9, -2))),
        "wrong name": pki.issue("other.test", "127.0.0.2"),
        "issued by a leaf": pki.issue("127.0.0.1", issuer=pki.issue("other.test")),
        "forged root": pki.issue(
            "127.0.0.1", send_root=True,
            issuer=pki.issue(pki.root.name, ca=True, self_signed=True),
        ),
    }


@pytest.fixture
def running():
    """running(context manager) keeps a server up until the test ends."""
    with contextlib.ExitStack() as stack:
        yield stack.enter_context


def behind_relay(running, pki, provider, edit):
    """The URL of a body that only the close ends, sent in a record of 1000 bytes after the head, and close_notify."""
    pieces = [head("200 OK"), b"a" * 1000]
    script = over_tls(pki.server.context(provider.version), lambda tls: tls.recv(65536) and list(map(tls.sendall, pieces)))
    origin = running(contextlib.closing(TcpPeer(script)))
    front = running(contextlib.closing(TcpPeer(relay(origin.port, edit, until=is_close_notify))))
    return f"https://127.0.0.1:{front.port}/"


def is_body(wire):
    return wire[0] == APPLICATION_DATA and 1000 < len(wire) < 1100


def is_close_notify(wire):
    """TLS 1.3 hides the type, but nothing else is so short."""
    return wire[0] == ALERT or (wire[0] == APPLICATION_DATA and len(wire) == 24)


def flips(index):
    return lambda wire: wire[:index] + bytes([wire[index] ^ 8]) + wire[index + 1 :] if is_body(wire) else wire


def appends(data):
    return lambda wire: wire + data if is_close_notify(wire) else wire


FLIPS_A_BYTE, FLIPS_THE_LENGTH = flips(500), flips(3)
APPENDS_TEXT, APPENDS_A_RECORD = appends(b"plain text"), appends(record(APPLICATION_DATA, b"plain text" * 9))


def test_download_gives_the_exact_body(pki, installer, running, site):
    web = running(nginx_tls(pki.server, locations="location /until-close { ssi on; ssi_types *; chunked_transfer_encoding off; }"
                            "location /chunked { ssi on; ssi_types *; }"))
    for name in ("text", "chunked", "until-close"):
        (web.root / name).write_bytes(TEXT)
    site.script["/"] = redirect(web.url("/text", host="localhost"))
    site.script["/plain"] = answer(TEXT)
    down = running(scripted_http({"*": redirect(site.url("/plain"))}, tls=pki.server.context()))
    urls = [web.url(path, host=host) for path in ("/text", "/chunked", "/until-close", "/gzip/text") for host in ("localhost", "127.0.0.1")]
    installer.check([("Download", [url], ["OK", TEXT]) for url in [*urls, site.url(), down.url()]])


def test_download_refuses_a_false_server_at_once_and_tampering_always(pki, installer, running, impostors, site):
    sites = [running(scripted_http({"*": answer(TEXT)}, tls=identity.context())) for identity in impostors.values()]
    newer = running(scripted_http({"*": answer(TEXT)}, tls=pki.server.context(ssl.TLSVersion.TLSv1_3)))
    plain = running(contextlib.closing(TcpPeer(lambda peer: peer.recv(65536) and peer.sendall(answer(status="400 Bad")))))
    started = time.monotonic()
    results = installer.check([
        *[("Download", [impostor.url()], ["error", REFUSED]) for impostor in sites],
        ("Download", [f"https://127.0.0.1:{running(closed_port())}/"], ["error", "[10061] Connection refused"]),
        ("Download", [f"https://127.0.0.1:{plain.port}/"], ["error", Matches(".*handshake.*")]),
        ("Download", [newer.url()], ["error", "error during handshake[2]: 0x80090304"]),
        ("Download", [behind_relay(running, pki, SCHANNEL, FLIPS_A_BYTE)], ["error", Matches("error decrypting data.*")]),
        ("Download", [behind_relay(running, pki, SCHANNEL, APPENDS_TEXT)], [Matches("OK|error"), Matches(".*")]),
    ])
    assert time.monotonic() - started < 55  # One wait for the time-out would take 60 seconds.
    assert b"plain" not in results[-1][1]
    assert [impostor.requests for impostor in [*sites, newer]] == [[]] * (len(sites) + 1)


@each_provider
@pytest.mark.parametrize("own_roots", [False, True], ids=["system", "SSLServerCACerts"])
def test_no_request_reaches_an_impostor(pki, driver, impostors, provider, own_roots):
    http = driver.new("http", *provider.settings, *[f"SSLServerCACerts={pki.root.pem.decode()}"] * own_roots)
    for name, identity in {**impostors, "genuine": pki.server}.items():
        with scripted_http({"*": answer(TEXT)}, tls=identity.context(provider.version)) as site:
            result = http.attempt.get(site.url())
            assert (result.error, len(site.requests)) == (("", 1) if name == "genuine" else (REFUSED, 0)), name


@each_provider
def test_alternative_names_that_cannot_be_read_leave_nothing_to_the_common_name(pki, driver, provider):
    """Present, they alone name the server (RFC 6125, 6.4.4): here only the common name is 127.0.0.1."""

    def named_by_common_name(general_names):
        leaf = pki.issue("127.0.0.1")
        edited = der.resigned(leaf, pki.intermediate, der.with_extension_value(der.SUBJECT_ALT_NAME, general_names))
        return Identity(x509.load_der_x509_certificate(edited), leaf.key, leaf.chain[1:], leaf.file)

    servers = {
        "with more after them": named_by_common_name("3006 8704 7f000001 0500"),
        "naming nothing": named_by_common_name("3000"),
    }
    http = driver.new("http", *provider.settings)
    outcomes = {}
    for name, identity in servers.items():
        with scripted_http({"*": answer(TEXT)}, tls=identity.context(provider.version)) as site:
            outcomes[name] = http.attempt.get(site.url()).error, len(site.requests)
    expected = dict.fromkeys(servers, ("The certificate of the peer cannot be decoded.", 0))
    if provider is SCHANNEL:
        # Wine's own TLS refuses the first before the platform judges the chain; the second is ours to refuse.
        expected = {"with more after them": ("error during handshake[2]: 0x80090304", 0), "naming nothing": (REFUSED, 0)}
    assert outcomes == expected


@each_provider
def test_a_server_may_be_named_by_its_ipv6_address(pki, driver, running, provider):
    http = driver.new("http", *provider.settings)
    for identity, error in [(pki.server, ""), (pki.issue("localhost", "::2"), REFUSED)]:
        site = running(scripted_http({"*": answer(TEXT)}, address="::1", tls=identity.context(provider.version)))
        assert http.attempt.get(site.url()).error == error


@each_provider
def test_an_address_is_read_one_way_for_connecting_and_for_matching(pki, driver, running, provider):
    """Read as octal, 127.0.0.010 is the server's address; read as decimal, it is the one in its certificate."""
    tls = pki.issue("127.0.0.10").context(provider.version)
    site = running(scripted_http({"*": answer(TEXT)}, address="127.0.0.8", tls=tls))
    http = driver.new("http", *provider.settings)
    assert http.attempt.get(f"https://127.0.0.8:{site.port}/").error == REFUSED
    assert http.attempt.get(f"https://127.0.0.010:{site.port}/")[:2] == (102, NOT_AN_ADDRESS)
    assert site.requests == []


@each_provider
def test_a_configured_certificate_issues_only_as_a_ca(pki, driver, provider):
    lonely, root = pki.issue("127.0.0.1", self_signed=True), pki.new_root()
    shallow = pki.issue(f"Shallow {secrets.token_hex(4)}", ca=True, self_signed=True, path_length=0)
    below_shallow = pki.issue("Below shallow", issuer=shallow, ca=True)
    # The same root without its version and its extensions.
    version_1 = ssl.DER_cert_to_PEM_cert(der.resigned(root, root, lambda fields: fields[1:-1]))
    cases = {
        "issued by a trusted leaf": (lonely.pem, pki.issue("127.0.0.1", issuer=lonely), REFUSED),
        "below the path length of a trusted root": (shallow.pem, pki.issue("127.0.0.1", issuer=below_shallow), REFUSED),
        "issued by that root": (shallow.pem, pki.issue("127.0.0.1", issuer=shallow), ""),
        "issued by a trusted root of version 1": (version_1.encode(), pki.issue("127.0.0.1", issuer=root), ""),
        "trusted itself": (lonely.pem, lonely, ""),
    }
    outcomes = {}
    for name, (trusted, identity, _) in cases.items():
        http = driver.new("http", *provider.settings, f"SSLServerCACerts={trusted.decode()}")
        with scripted_http({"*": answer(TEXT)}, tls=identity.context(provider.version)) as site:
            outcomes[name] = http.attempt.get(site.url()).error, len(site.requests)
    assert outcomes == {name: (error, 0 if error else 1) for name, (_, _, error) in cases.items()}


@each_provider
def test_the_ways_to_trust_a_stranger(pki, driver, running, provider):
    root = pki.new_root()
    stranger = pki.issue("localhost", issuer=root)
    site = running(scripted_http({"*": answer(TEXT)}, tls=stranger.context(provider.version)))
    by_name = f"https://localhost:{site.port}/"

    def client(*settings):
        return driver.new("http", *provider.settings, *settings)

    own_root = f"SSLServerCACerts={root.pem.decode()}"
    client(own_root).get(by_name)
    client(own_root, f"SSLSecurityFlags={-2**31}").get(site.url())

    http = client()
    http.answer_certificates(1)
    http.get(site.url())
    encoded, subject, _, _, proposal = http.events("certificate")[0].values
    assert (encoded.replace(b"\r", b""), subject, proposal) == (stranger.pem, b"CN=localhost", b"0")
    assert [event.values[0] for event in http.events("error")] == [b"280"]

    for pinned, error in [(stranger.pem, ""), (stranger.der, ""), (pki.server.pem, REFUSED)]:
        http = client()
        http.pin_certificate(pinned)
        assert http.attempt.get(site.url()).error == error

    http = client(own_root)
    http.answer_certificates(0)
    assert http.attempt.get(by_name).error == REFUSED


@each_provider
def test_a_tampered_body_is_never_a_success(pki, driver, running, provider):
    http = driver.new("http", *provider.settings)
    http.get(behind_relay(running, pki, provider, lambda wire: wire))
    assert http.body() == b"a" * 1000

    result = http.attempt.get(behind_relay(running, pki, provider, FLIPS_A_BYTE))
    assert (result.status, http.body()) == (284 if provider is SCHANNEL else 2010, b"")
    assert result.error.startswith("error decrypting data" if provider is SCHANNEL else "AEAD decrypt failed.")
    assert http.attempt.get(behind_relay(running, pki, provider, FLIPS_THE_LENGTH)).status == 165

    for edit in (APPENDS_TEXT, APPENDS_A_RECORD):
        result = http.attempt.get(behind_relay(running, pki, provider, edit))
        assert (result.status, http.body()) == (0, b"a" * 1000)


@each_provider
def test_a_large_post_reaches_a_slow_reader(pki, driver, running, provider):
    def read_slowly(request):
        digest = hashlib.sha256()
        for _ in range(10):
            time.sleep(0.05)
            digest.update(request.read(len(BULK) // 10))
        return answer(digest.digest())

    site = running(scripted_http({"/": read_slowly}, tls=pki.server.context(provider.version)))
    http = driver.new("http", *provider.settings, "OutBufferSize=16384")
    http.set("PostData", BULK)
    http.post(site.url())
    assert http.body() == hashlib.sha256(BULK).digest()


@each_provider
def test_connections_are_kept_and_changed_between_plain_and_secure(pki, driver, running, site, provider):
    script = {"/": kept(chunked([gzip.compress(TEXT)], "Content-Encoding: gzip")), "/away": kept(redirect(site.url()))}
    secure = running(scripted_http(script, tls=pki.server.context(provider.version)))
    site.script["/"] = kept(redirect(secure.url()))
    http = driver.new("http", *provider.settings, "KeepAlive=1", "FollowRedirects=1")
    for path in ("/", "/away"):
        http.get(secure.url(path))
        assert http.body() == TEXT
    assert [request.connection for request in secure.requests] == [1, 1, 2]

    http.forget_events()
    http.set_timeout(-1)
    http.get(f"https://localhost:{secure.port}/")
    http.wait_for("end")
    assert http.body() == TEXT


@pytest.mark.parametrize("suite", ["TLS_AES_256_GCM_SHA384", "TLS_CHACHA20_POLY1305_SHA256"])
@pytest.mark.parametrize("own_ciphers", [False, True], ids=["system", "UseInternalCryptoAPI"])
def test_our_engine_fetches_from_a_server_of_tls_13_only(pki, driver, running, suite, own_ciphers):
    web = running(nginx_tls(pki.server, protocols="TLSv1.3"))
    (web.root / "file").write_bytes(BULK[: 1 << 20])
    assert driver.new("http").attempt.get(web.url("/file")).status == 276

    http = driver.new("http", f"SSLEnabledProtocols={0x3FC0}", f"SSLEnabledCipherSuites={suite}")
    http.config(f"UseInternalCryptoAPI={own_ciphers}")
    result = http.attempt.get(web.url("/file", host="localhost"))
    http.config("UseInternalCryptoAPI=False")  # It holds for the whole process.
    assert result[:2] == (0, "")
    assert (http.body(), http.config("SSLNegotiatedCipherSuite")) == (BULK[: 1 << 20], suite)


@each_provider
def test_a_body_that_the_close_ends_ends_at_close_notify_which_is_answered(pki, driver, running, tmp_path, provider):
    context = pki.server.context(provider.version)

    def waits_for_ours(connection):
        with context.wrap_socket(connection, server_side=True, suppress_ragged_eofs=False) as secure:
            secure.recv(65536)
            secure.sendall(head("200 OK") + TEXT)
            secure.unwrap()  # Sends close_notify, and fails unless ours comes back.
            return "answered"

    scripted = running(contextlib.closing(TcpPeer(waits_for_ours)))
    (tmp_path / "text").write_bytes(TEXT)
    port = free_port()
    version = "-tls1_3" if provider is ENGINE_13 else "-tls1_2"
    command = [tool("openssl"), "s_server", "-WWW", "-accept", f"{LOOPBACK}:{port}", version, "-cert", pki.server.file,
               "-cert_chain", pki.intermediate.file]
    running(server(command, port=port, cwd=tmp_path, env=PLAIN_OPENSSL))
    http = driver.new("http", *provider.settings)
    http.set_timeout(60)  # A body that ended only at the timeout would take all of it.
    for url in (f"https://127.0.0.1:{scripted.port}/", f"https://127.0.0.1:{port}/text"):
        started = time.monotonic()
        http.get(url)
        assert (http.body(), time.monotonic() - started < 30) == (TEXT, True), url
    assert scripted.outcome() == "answered"
