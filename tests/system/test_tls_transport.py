"""TLS on the message transport, through Schannel and through our own engine, against OpenSSL."""

import contextlib
import random
import ssl
import threading
import time

import pytest
from harness.driver import Event
from harness.programs import tool
from harness.servers import LOOPBACK, free_port, server, wait_until
from harness.tcp_peer import TcpPeer, closed_port, read_all
from harness.tls_peer import ENGINE, ENGINE_13, HANDSHAKE, SCHANNEL, over_tls, record, relay

BULK = random.Random(1).randbytes(1 << 20)
FD_CLOSE = 32


@pytest.fixture(params=[SCHANNEL, ENGINE, ENGINE_13], ids=lambda provider: provider.name)
def provider(request):
    return request.param


def only(*providers):
    return pytest.mark.parametrize("provider", providers, ids=lambda provider: provider.name)


@pytest.fixture
def tcp(pki, driver, provider):
    transport = driver.new("tcp", *provider.settings)
    transport.set_ssl(True)
    return transport


@pytest.fixture
def context(pki, provider):
    return pki.server.context(provider.version)


@pytest.fixture
def peer():
    with contextlib.ExitStack() as stack:
        yield lambda script, **options: stack.enter_context(contextlib.closing(TcpPeer(script, **options)))


def aim(tcp, port):
    tcp.set_host(LOOPBACK)
    tcp.set_port(port)


def connect(tcp, target):
    aim(tcp, target.port)
    tcp.blocking_connect()
    return target


def statuses(tcp):
    return [(event.values[0].decode(), int(event.values[1])) for event in tcp.events("status")]


def answers(*pieces):
    """Waits for one byte, then sends each piece as a record."""
    return lambda connection: connection.recv(1) and [connection.sendall(piece) for piece in pieces]


def test_a_connection_from_start_to_end(tcp, provider, context, peer, pki):
    names = []
    context.sni_callback = lambda _, name, __: names.append(name)
    context.set_alpn_protocols(["h2"])
    echo = peer(over_tls(context, lambda secure: secure.sendall(read_all(secure, len(BULK))) or read_all(secure)))
    tcp.config("ALPNExtension=spdy/3, h2")
    tcp.on("connected", "negotiated_protocol")
    tcp.set_host("localhost")
    tcp.set_port(echo.port)
    tcp.blocking_connect()
    assert tcp.events("reaction") == [Event("reaction", [b"negotiated_protocol", b"0", b"h2"])]
    assert (names, tcp.server_certificate()) == (["localhost"], pki.server.der)
    assert tcp.config("SSLNegotiatedVersion") == ("TLS1.3" if provider is ENGINE_13 else "TLS1.2")
    assert tcp.config("SSLNegotiatedCipherSuite").startswith("TLS_")

    # Neither of these may leave the connection without its protection.
    assert tcp.attempt.start_connecting().status == tcp.attempt.set_connected(True).status == 104

    tcp.send(BULK)
    wait_until(lambda: tcp.pump(50) and len(tcp.received()) == len(BULK), "the echo")
    assert tcp.received() == BULK
    tcp.disconnect()
    assert echo.outcome() == b""  # Without close_notify it would be an error.
    assert statuses(tcp) == [
        ("Remote host connection complete.", 0),
        ("SSL handshake complete.", 0),
        ("Remote host disconnected.", 0),
        ("SSL connection terminated.", 0),
    ]


@only(SCHANNEL, ENGINE)
def test_each_failure_to_connect_is_told_at_once_and_leaves_the_transport_usable(tcp, provider, context, peer):
    with closed_port() as port:
        aim(tcp, port)
        tcp.start_connecting()
        tcp.wait_for("connected")
    assert statuses(tcp) == [("Remote host connection failed.", 10061), ("Connection to host failed.", 10061)]

    aim(tcp, 0)
    assert tcp.attempt.blocking_connect().status == 116
    aim(tcp, peer(lambda connection: connection.recv(65536)).port)
    assert tcp.attempt.blocking_connect()[:2] == (276, {
        SCHANNEL: "Server disconnected before handshake completion [0]",
        ENGINE: "Remote host disconnected during SSL negotiation.",
    }[provider])

    good = peer(over_tls(context, read_all))
    aim(tcp, good.port)
    tcp.config("SSLEnabledCipherSuites=NONE")
    assert tcp.attempt.blocking_connect()[:2] == (202, "Invalid SSLEnabledCipherSuites Value: NONE.")
    tcp.config("SSLEnabledCipherSuites=*")
    tcp.blocking_connect()


@only(ENGINE)
def test_our_engine_refuses_the_protocols_before_tls(tcp):
    tcp.config(f"SSLEnabledProtocols={0xFF0}")
    assert tcp.attempt.start_connecting()[:2] == (278, "Unsupported SSL protocol enabled: SSL 3.0")


@only(ENGINE, ENGINE_13)
def test_a_list_setting_that_names_nothing_fails_the_handshake_as_our_engine_always_has(tcp, provider, context, peer):
    # Each passes the setting's check, which only looks for the piece inside the names that it knows.
    settings = ["TLS12SupportedGroups=secp256"] if provider is ENGINE else ["TLS13SupportedGroups=ecdhe_x25",
                                                                          "TLS13SignatureAlgorithms=ed255"]
    aim(tcp, peer(over_tls(context, read_all)).port)
    for setting in settings:
        name = setting.split("=")[0]
        before = tcp.config(name)
        tcp.config(setting)
        assert tcp.attempt.blocking_connect()[:2] == (276, "The SSL connection failed with error -1."), setting
        tcp.config(f"{name}={before}")
    tcp.blocking_connect()


@only(SCHANNEL, ENGINE)
def test_lines_wait_in_order_while_data_is_not_accepted(tcp, context, peer):
    lines = [b"%04d" % number * 50 for number in range(100)]
    text = b"".join(line + b"\n" for line in lines)
    tcp.set_end_of_line("\n")
    tcp.set_single_line_mode(True)
    # A short record behind a long one would fit into the line buffer before its turn.
    script = answers(text[:9000], text[9000:9005], text[9005:], b"x" * 1900)
    connect(tcp, peer(over_tls(context, lambda secure: script(secure) and read_all(secure))))
    tcp.send("?")
    tcp.wait_for("data")
    tcp.pump(100)
    assert tcp.received() == lines[0]
    tcp.set_single_line_mode(False)
    tcp.accept_data(True)
    tcp.wait_for("data", 101)
    assert tcp.received() == b"".join(lines) + b"x" * 1900
    assert [event.values for event in tcp.events("data")] == [[b"200", b"1"]] * 100 + [[b"1900", b"0"]]


@only(SCHANNEL, ENGINE)
def test_data_held_back_is_handed_on_when_the_peer_closes(tcp, context, peer):
    target = connect(tcp, peer(over_tls(context, answers(b"one\n", b"tw", b"o"), close_notify=False)))
    tcp.set_end_of_line("\n")
    tcp.accept_data(False)
    tcp.set_single_line_mode(True)
    tcp.send("?")
    target.outcome()
    tcp.report_event(FD_CLOSE, 0)  # Unlike Windows, Wine holds it back until all has been read.
    assert (tcp.received(), tcp.events("disconnected")[0].values) == (b"onetwo", [b"0", b"OK"])


def test_a_consumer_that_fails_ends_the_transfer(tcp, context, peer):
    tcp.set_end_of_line("\n")
    tcp.set_data_result(112, "Disk full")
    target = connect(tcp, peer(over_tls(context, lambda secure: answers(b"a\n", b"b\n", b"c\n")(secure) and read_all(secure))))
    tcp.send("?")
    tcp.wait_for("disconnected")
    assert tcp.events("data", "disconnected") == [
        Event("data", [b"1", b"1"]),
        Event("disconnected", [b"112", b"Disk full"]),
    ]
    target.outcome()


@only(ENGINE, ENGINE_13)  # Wine's Schannel does not tell of the peer's close.
def test_a_handler_may_connect_again_from_inside_the_disconnected_event(tcp, context, peer):
    second = peer(over_tls(context, read_all))
    for reaction in [("off", "disconnected"), ("set_port", second.port), ("blocking_connect",)]:
        tcp.on("disconnected", *reaction)
    connect(tcp, peer(over_tls(context, lambda secure: secure.sendall(b"x"))))
    tcp.wait_for("connected", 2)
    assert [(event.name, event.values) for event in tcp.events("connected", "disconnected")] == [
        ("connected", [b"0", b"OK"]), ("disconnected", [b"0", b"OK"]), ("connected", [b"0", b"OK"])
    ]
    assert {reaction.values[1] for reaction in tcp.events("reaction")} == {b"0"}
    tcp.disconnect()
    second.outcome()


@only(ENGINE, ENGINE_13)  # Wine's Schannel waits for more of a record that it cannot read.
@pytest.mark.parametrize("event, codes", [("connected", [b"276", b"0"]), ("disconnected", [b"276", b"276", b"0"])])
@pytest.mark.parametrize("messages", [True, False])
def test_a_handler_may_try_another_server_when_the_handshake_fails(tcp, context, peer, event, codes, messages):
    tcp.config(f"UseWindowsMessages={messages}")
    second = peer(over_tls(context, read_all))
    for reaction in [("off", event), ("set_port", second.port), ("start_connecting",)]:
        tcp.on(event, *reaction)
    aim(tcp, peer(lambda connection: connection.recv(1) and connection.sendall(b"HTTP/1.1 400 No\r\n\r\n") or read_all(connection)).port)
    tcp.start_connecting()
    end = time.monotonic() + 5
    while len(tcp.events("connected")) < 2 and time.monotonic() < end:
        tcp.pump(20)
    assert [event.values[0] for event in tcp.events("connected", "disconnected")] == codes
    assert {reaction.values[1] for reaction in tcp.events("reaction")} == {b"0"}
    tcp.disconnect()
    second.outcome()


@only(SCHANNEL, ENGINE)
def test_the_traffic_record_and_the_trace(tcp, context, peer):
    tcp.config("RecordToString=On")
    connect(tcp, peer(over_tls(context, answers(b"answer"))))
    tcp.send("?")
    tcp.wait_for("data")
    recorded = tcp.config("RecordToString")
    assert "answer" in recorded and len(recorded) < 100
    offered = next(event.values[0] for event in tcp.events("ssl_status") if event.values[0].startswith(b"Cipher Suites:"))
    assert b";\r\n    TLS_ECDHE_RSA_WITH_AES_128_GCM_SHA256 (0xc02f);\r\n" in offered


@only(SCHANNEL, ENGINE)
@pytest.mark.parametrize("linger", [1, 0])
def test_unsent_records_hold_up_a_lingering_close(tcp, context, peer, linger):
    may_read = threading.Event()
    tcp.config("OutBufferSize=8192")
    tcp.config(f"Linger={linger}")
    slow = connect(tcp, peer(over_tls(context, lambda secure: may_read.wait() and read_all(secure)), buffer_size=8192))
    tcp.set_timeout(0)
    # Late acknowledgements make room again, so the socket is full only when it has taken nothing for a while.
    taken, last_progress = 0, time.monotonic()
    while time.monotonic() < last_progress + 0.5:
        assert tcp.attempt.send(BULK[taken : taken + 200_000]).status == 10035
        if count := int(tcp.bytes_sent()):
            taken, last_progress = taken + count, time.monotonic()
    refusal = (10035, "Operation would block (to force disconnection, set Linger to FALSE).")
    assert tcp.attempt.set_connected(False)[:2] == (refusal if linger else (0, ""))
    assert tcp.has_socket() == b"%d" % linger
    may_read.set()
    if linger:
        tcp.set_timeout(20)
        tcp.disconnect()
        assert 0 < taken < len(BULK)
        assert slow.outcome() == BULK[:taken]


@only(SCHANNEL, ENGINE)
def test_nothing_crosses_after_tls_is_shut_down(tcp, context, peer):
    def script(secure):
        heard = read_all(secure)
        plain = secure.unwrap()
        plain.sendall(b"plain")
        return heard + read_all(plain)

    target = connect(tcp, peer(over_tls(context, script, close_notify=False)))
    tcp.shutdown_tls()
    assert tcp.attempt.send("secret").status == 10057
    tcp.pump(100)
    tcp.set_connected(False)
    assert (tcp.received(), target.outcome()) == (b"", b"")


@only(SCHANNEL, ENGINE)
def test_a_flight_in_small_records_still_gives_the_protocol(tcp, provider, context, peer, pki):
    plain = True

    def cut(wire):
        nonlocal plain
        plain &= wire[0] == HANDSHAKE
        return b"".join(record(HANDSHAKE, wire[at : at + 60]) for at in range(5, len(wire), 60)) if plain else wire

    context.set_alpn_protocols(["h2"])
    tcp.config("ALPNExtension=h2")
    tcp.config("ParseSSLServerCert=True")
    tcp.answer_certificates(1)
    connect(tcp, peer(relay(peer(over_tls(context, read_all)).port, cut)))
    assert tcp.negotiated_protocol() == b"h2"
    if provider is SCHANNEL:
        assert tcp.events("certificate")[0].values[1:] == [b"CN=localhost", b"CN=Test Intermediate", b"Parsed", b"0"]


@only(SCHANNEL)
def test_a_parsed_certificate_needs_consent(tcp, context, peer):
    tcp.config("ParseSSLServerCert=True")
    aim(tcp, peer(over_tls(context, read_all)).port)
    assert tcp.attempt.blocking_connect()[:2] == (276, "Server certificate verification failed. Connection aborted.")


def test_a_client_certificate_is_presented(tcp, context, peer, pki):
    client = pki.issue("client", issuer=pki.root)
    context.verify_mode = ssl.CERT_REQUIRED
    context.load_verify_locations(cadata=pki.root.der)
    tcp.load_certificate(client.file.read_bytes())
    target = connect(tcp, peer(over_tls(context, lambda secure: secure.getpeercert(True), close_notify=False)))
    assert target.outcome() == client.der


@only(ENGINE)
def test_a_session_is_resumed_only_when_asked_for(tcp, context, peer):
    target = peer(over_tls(context, lambda secure: read_all(secure) or secure.session_reused))
    for index, reuse in enumerate([False, False, True]):
        tcp.config(f"ReuseSSLSession={reuse}")
        connect(tcp, target)
        assert tcp.attempt.disconnect().status == 0
        assert target.outcome(index) == reuse
    tcp.connect_twin()
    assert target.outcome(3) is True


@only(ENGINE)  # Wine's Schannel cannot; see test_schannel.py.
def test_the_server_may_renegotiate(tcp, pki):
    port = free_port()
    command = [tool("openssl"), "s_server", "-accept", f"{LOOPBACK}:{port}", "-tls1_2", "-no_resumption_on_reneg"]
    with server([*command, "-cert", pki.server.file, "-cert_chain", pki.intermediate.file], port=port) as process:
        aim(tcp, port)
        tcp.blocking_connect()
        wait_until(lambda: "CIPHER is" in process.output(), "the server's end of the handshake")
        process.stdin.write(b"r\n")
        process.stdin.flush()
        tcp.wait_for("certificate", 2)
        tcp.send("after the renegotiation\n")
        wait_until(lambda: "after the renegotiation" in process.output(), "the data")
    assert len(tcp.events("connected")) == 1
