"""Schannel's answers that Wine never gives, through the scripted stand-in of fake_schannel_subject.cpp."""

import contextlib
import struct

import pytest
from harness.driver import Event
from harness.scripted_http import head
from harness.tcp_peer import TcpPeer, closed_port, read_all
from harness.tls_peer import HANDSHAKE, record

OK, CONTINUE, EXPIRED, NEEDS_CERTIFICATE, RENEGOTIATE = 0, 0x90312, 0x90317, 0x90320, 0x90321
ILLEGAL_MESSAGE, DECRYPT_FAILURE = 0x80090326, 0x80090330
PACKAGE = b"Microsoft Unified Security Protocol Provider"
REFUSED = "Server certificate verification failed. Connection aborted."


def says(result, payload=b""):
    return struct.pack(">IH", result, len(payload)) + payload


DONE = says(OK)


@pytest.fixture
def fake(driver, pki):
    schannel = driver.new("fake_schannel")
    schannel.present(pki.server.der)
    yield schannel
    assert schannel.events("stale") == []


@pytest.fixture
def tcp(driver, fake):
    """It accepts the stand-in's certificate through the event."""
    transport = driver.new("tcp")
    transport.set_ssl(True)
    transport.answer_certificates(1)
    return transport


@pytest.fixture
def serve():
    """serve(step...) starts a server that sends each step that is bytes, and for a number reads that many bytes. It
    then reads to the end, and its outcome is all that the client sent after its hello."""
    with contextlib.ExitStack() as stack:

        def start(*steps):
            def script(connection):
                read_all(connection, len("hello"))
                heard = b""
                for step in steps:
                    heard += read_all(connection, step) if isinstance(step, int) else connection.sendall(step) or b""
                return heard + read_all(connection)

            return stack.enter_context(contextlib.closing(TcpPeer(script)))

        yield start


def connect(tcp, server):
    tcp.set_host(server.host)
    tcp.set_port(server.port)
    return tcp.attempt.blocking_connect()[:2]


def traces(tcp):
    return [event.values[0].decode() for event in tcp.events("ssl_status")]


def test_credentials_follow_the_settings_and_are_reused_only_unchanged(tcp, fake, serve):
    server = serve(DONE)
    for setting, acquired in [
        ("ReuseSSLSession=1", [b"0x18", b"0xfc0", b"40", b""]),
        ("ReuseSSLSession=1", None),
        ("SSLCipherStrength=128", [b"0x18", b"0xfc0", b"128", b""]),
        ("SSLAlgorithmList=CALG_AES_128; calg_sha", [b"0x18", b"0xfc0", b"128", struct.pack("<II", 0x660E, 0x8004)]),
        ("UseDefaultCredentials=1", [b"0x48", b"0xfc0", b"128", struct.pack("<II", 0x660E, 0x8004)]),
        ("SSLEnabledProtocols=12288", [b"0x48", b"not", b"0xffc"]),
        ("ReuseSSLSession=0", [b"0x48", b"not", b"0xffc"]),
    ]:
        fake.forget_events()
        tcp.forget_events()
        tcp.config(setting)
        tcp.config("UseInternalSecurityAPI=False")
        assert connect(tcp, server) == (0, "")
        tcp.disconnect()
        assert [event.values for event in fake.events("acquire")] == ([[PACKAGE, *acquired]] if acquired else []), setting
        assert ("Resuming previous SSL session." in traces(tcp)) == (acquired is None)

    fake.forget_events()
    with closed_port() as port:
        tcp.set_port(port)
        assert tcp.attempt.blocking_connect().status == 10061
    assert [event.name for event in fake.events()] == ["free", "acquire", "free"]


def test_application_protocols_are_offered_where_windows_can(tcp, fake, serve):
    server = serve(DONE)
    tcp.config(f"ALPNExtension=h2, {'x' * 256},, http/1.1")
    for offer in (struct.pack("<IIH", 18, 2, 12) + b"\x02h2\x08http/1.1", b""):
        connect(tcp, server)
        tcp.disconnect()
        assert fake.events("create")[-1].values == [b"127.0.0.1", b"0xc11c", offer]
        assert any(line.startswith("WARNING: The ALPN") for line in traces(tcp)) == (not offer)
        fake.lack_alpn()


@pytest.mark.parametrize(
    "failure, flight, expected, sent",
    [
        (["acquire", ILLEGAL_MESSAGE], DONE, (273, "Could not acquire security credentials: error 0x80090326."), None),
        (["create", ILLEGAL_MESSAGE], DONE, (276, "error during handshake[2]: 0x80090326"), None),
        ([], says(ILLEGAL_MESSAGE, b"alert") + DONE, (276, "error during handshake[2]: 0x80090326"), b"alert"),
        ([], says(NEEDS_CERTIFICATE) + DONE, (276, "error during handshake[2]: 0x90320"), b""),
        (["query83", ILLEGAL_MESSAGE], DONE + says(OK, b"data"), (276, REFUSED), b""),
        (["query4", ILLEGAL_MESSAGE], DONE + says(OK, b"data"), (200, "Out of memory. Aborting connection..."), b""),
    ],
)
def test_a_failed_handshake_ends_at_once(tcp, fake, serve, failure, flight, expected, sent):
    if failure:
        fake.fail(*failure)
    server = serve(flight)
    assert connect(tcp, server) == expected
    assert (tcp.has_socket(), tcp.received()) == (b"0", b"")
    if sent is not None:
        assert server.outcome() == sent
        assert len(fake.events("delete")) == 1


def test_without_the_security_library_nothing_is_sent(tcp, fake, serve):
    fake.lack_library()
    assert connect(tcp, serve()) == (270, "The security library could not be loaded")


def test_a_whole_connection(tcp, fake, serve):
    fake.set_info(struct.pack("<7I", 0x800, 0x6610, 256, 0x800D, 0, 0xAE06, 255))
    split = says(OK, b"two")
    server = serve(
        says(CONTINUE) + says(NEEDS_CERTIFICATE, b"keys") + DONE[:3], 4, DONE[3:] + says(OK, b"one") + split[:7],
        len("<01234567><89>"), split[7:] + says(EXPIRED) + says(OK, b"forged") + b"plain",
    )
    assert connect(tcp, server) == (0, "")
    tcp.send("0123456789")
    tcp.wait_for("disconnected")
    assert tcp.received() == b"onetwo"
    assert tcp.attempt.send("secret").status == 10057
    assert server.outcome() == b"keys<01234567><89>[close]"
    assert tcp.events("disconnected", "error")[-1] == Event("disconnected", [b"0", b"OK"])
    assert {
        "Enabling TLS versions: TLS1.2 TLS1.1 TLS1.0 ",
        "Client certificate is not specified.",
        "Negotiated SSL parameters: Protocol: TLS1.2 Cipher: AES Cipher strength: 256 Hash: SHA384 Hash strength: 384 "
        "Key exchange: ECDH Ephemeral RSA Key exchange strength: 255 ",
        "Server signaled end of session.",
    } <= set(traces(tcp))


def test_a_failure_to_encrypt_sends_nothing(tcp, fake, serve):
    server = serve(DONE)
    connect(tcp, server)
    fake.fail("encrypt", ILLEGAL_MESSAGE)
    assert tcp.attempt.send("secret")[:2] == (283, "error encrypting data 0x80090326.")
    tcp.disconnect()
    assert server.outcome() == b"[close]"


@pytest.mark.parametrize(
    "ending, expected",
    [
        (says(DECRYPT_FAILURE, b"forged") + says(EXPIRED), (284, "error decrypting data (error 0x80090330)")),
        (says(EXPIRED) + says(OK, b"forged") + b"plain", (0, "")),
    ],
)
def test_only_an_authentic_end_completes_a_body(fake, http, serve, ending, expected):
    server = serve(DONE, 1, says(OK, head("200 OK") + b"body") + ending)
    http.answer_certificates(1)
    assert http.attempt.get(f"https://{server.host}:{server.port}/")[:2] == expected
    assert http.body() == b"body"


@pytest.mark.parametrize("ending, status", [(says(EXPIRED), 0), (b"", 165)], ids=["after close_notify", "without"])
def test_a_reset_spoils_a_body_only_before_its_authentic_end(fake, http, serve, ending, status):
    """A server that has closed its socket answers our own close_notify with a reset, which Wine would hide."""
    server = serve(DONE, 1, says(OK, head("200 OK") + b"body") + ending)
    http.answer_certificates(1)
    http.on("transfer", "break_connection", 10054, "")
    assert http.attempt.get(f"https://{server.host}:{server.port}/").status == status


@pytest.mark.parametrize("accepts_again", [1, 0])
def test_renegotiation_holds_data_back_and_checks_the_server_again(tcp, serve, accepts_again):
    server = serve(DONE, 3, says(RENEGOTIATE, b"a"), 5, says(CONTINUE, b"keys"), 4, DONE + says(OK, b"b"))
    connect(tcp, server)
    tcp.answer_certificates(accepts_again)
    tcp.send("?")
    tcp.wait_for("data")
    assert tcp.attempt.send("x").status == (0 if accepts_again else 10057)
    assert (len(tcp.events("certificate")), len(tcp.events("connected"))) == (2, 1)
    assert tcp.received() == (b"ab" if accepts_again else b"a")
    tcp.disconnect()
    assert server.outcome() == b"<?>hellokeys" + (b"<x>[close]" if accepts_again else b"")


def test_a_refused_renegotiation_keeps_the_records_behind_it(tcp, fake, serve):
    tcp.config("SSLEnableRenegotiation=False")
    server = serve(DONE + says(RENEGOTIATE, b"a") + says(OK, b"b"))
    connect(tcp, server)
    tcp.wait_for("data")
    tcp.disconnect()
    assert (tcp.received(), server.outcome()) == (b"ab", b"[alert][close]")
    assert fake.events("control")[0].values == [struct.pack("<III", 2, 1, 100)]


@pytest.mark.parametrize("event", ["ssl_status", "certificate", "status", "connected", "data"])
def test_any_event_may_close_the_connection(tcp, fake, serve, event):
    server = serve(says(CONTINUE, b"keys") + DONE + says(OK, b"a") + says(OK, b"b"))
    tcp.set_host(server.host)
    tcp.set_port(server.port)
    tcp.start_connecting()
    tcp.on(event, "set_connected", False)
    tcp.wait_for("disconnected")
    assert tcp.received() == (b"a" if event == "data" else b"")
    assert len(fake.events("create")) == len(fake.events("delete"))


def connect_to_hello_choosing_h2(tcp):
    """A ServerHello that chooses h2, cut into two records. To the stand-in these bytes start a long record, so the
    handshake is still running when the server hangs up."""
    alpn = b"\x00\x10\x00\x05\x00\x03\x02h2"
    body = b"\x03\x03" + bytes(33) + b"\xc0\x2f\x00" + struct.pack(">H", len(alpn)) + alpn
    hello = b"\x02" + len(body).to_bytes(3, "big") + body
    flight = record(HANDSHAKE, hello[:20]) + record(HANDSHAKE, hello[20:] + b"\x0b\x00\x10\x00")
    with contextlib.closing(TcpPeer(lambda connection: read_all(connection, 5) and connection.sendall(flight))) as server:
        return connect(tcp, server)


def test_a_server_hello_is_read_however_it_is_cut(tcp):
    tcp.config("ALPNExtension=h2")
    assert connect_to_hello_choosing_h2(tcp) == (276, "Server disconnected before handshake completion [0]")
    assert "Selected Cipher Suite: TLS_ECDHE_RSA_WITH_AES_128_GCM_SHA256 (0xc02f)" in traces(tcp)


@pytest.mark.parametrize("offer, windows_offers", [("", True), ("http/1.1", True), ("h2", False)])
def test_a_server_may_choose_only_a_protocol_that_was_offered(tcp, fake, offer, windows_offers):
    tcp.config(f"ALPNExtension={offer}")
    if not windows_offers:
        fake.lack_alpn()
    assert connect_to_hello_choosing_h2(tcp) == (276, "The server selected an application protocol that was not offered.")
