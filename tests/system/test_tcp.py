"""The TCP and message transports against real sockets, with window messages and with polling."""

import random
import threading
import time

import pytest
from harness.driver import Event
from harness.programs import windows_path
from harness.servers import TRICKLE_TIMEOUT_MILLIS, free_port, trickle
from harness.tcp_peer import TcpPeer, closed_port, read_all, unanswered_port

BULK = random.Random(1).randbytes(8 << 20)
SMALL_BUFFER = 16384
FD_READ, FD_CLOSE = 1, 32
CLOSED_IN_ORDER = [Event("disconnected", [b"0", b"OK"])]
REFUSED = "[10061] Connection refused"
NOT_AN_ADDRESS = (
    "The host address is invalid: a number must be four decimal parts "
    "from 0 to 255, without leading zeros."
)


@pytest.fixture(params=["messages", "polling"])
def tcp(request, driver):
    return driver.new("tcp", f"UseWindowsMessages={request.param == 'messages'}")


@pytest.fixture
def peer():
    """Starts scripted servers, and stops them after the test."""
    peers = []

    def start(script, *arguments, **options):
        peers.append(TcpPeer(script, *arguments, **options))
        return peers[-1]

    yield start
    for started in peers:
        started.close()


def says(data):
    """A script that sends and closes straight away."""
    return lambda connection: connection.sendall(data)


def says_and_listens(data):
    return lambda connection: connection.sendall(data) or read_all(connection)


def reads_after(signal):
    return lambda connection: signal.wait(30) and read_all(connection)


def connect(tcp, server):
    tcp.connect(server.host, server.port)
    return server


def use_milliseconds(tcp, timeout):
    tcp.config("TimeoutInMilliseconds=1")
    tcp.set_timeout(timeout)


def pieces(tcp):
    """What was delivered, as (bytes, whether a line ended)."""
    data, result = tcp.received(), []
    for _, (length, ended) in tcp.events("data"):
        result.append((data[: int(length)], ended == b"1"))
        data = data[int(length) :]
    return result


def timed(action, *arguments):
    """Gives the status, the error text and the seconds that a command took."""
    start = time.monotonic()
    status, error, _ = action(*arguments)
    return status, error, time.monotonic() - start


# Moving data.


def test_bulk_download_survives_a_close_straight_after_the_last_byte(tcp, peer):
    tcp.config(f"InBufferSize={SMALL_BUFFER}")
    connect(tcp, peer(says(BULK), buffer_size=SMALL_BUFFER))
    tcp.wait_for("disconnected")
    assert tcp.received() == BULK
    assert tcp.events("disconnected", "error") == CLOSED_IN_ORDER


def test_bulk_upload_reaches_a_slow_reader(tcp, peer):
    def read_slowly(connection):
        data = b""
        while piece := read_all(connection, 1 << 20):
            data += piece
            time.sleep(0.03)
        return data

    tcp.config(f"OutBufferSize={SMALL_BUFFER}")
    server = connect(tcp, peer(read_slowly, buffer_size=SMALL_BUFFER))
    tcp.send(BULK)
    tcp.disconnect()
    assert server.outcome() == BULK
    progress = [int(event.values[0]) for event in tcp.events("progress")]
    assert progress and progress == sorted(progress) and progress[-1] < len(BULK)


def test_a_close_that_overtakes_a_slow_consumer_loses_nothing(tcp, peer):
    tcp.config("MaxReceiveDataTime=1")
    tcp.on("data", "sleep", 3)
    connect(tcp, peer(says(BULK[:60000]))).outcome()
    tcp.wait_for("disconnected")
    assert tcp.received() == BULK[:60000]


def test_a_long_read_lets_other_events_have_their_turn(tcp, peer):
    tcp.on("data", "sleep", 20)
    connect(tcp, peer(says_and_listens(BULK[: 30 * 2048])))
    tcp.wait_for("data")
    assert len(tcp.events("data")) < 10
    tcp.off("data")
    tcp.wait_for("data", 30)


def test_an_asynchronous_send_is_told_when_to_go_on(tcp, peer):
    tcp.set_timeout(0)
    tcp.config(f"OutBufferSize={SMALL_BUFFER}")
    data = BULK[: 1 << 20]
    server = peer(reads_after(blocked := threading.Event()), buffer_size=SMALL_BUFFER)
    assert tcp.attempt.send(b"early").status == 10057
    connect(tcp, server)
    assert tcp.is_connected() == b"0"
    tcp.wait_for("ready")
    assert [event.name for event in tcp.events()] == ["status", "connected", "ready"]

    refusals = 0
    while (status := tcp.attempt.send(data).status) == 10035:
        blocked.set()
        data, refusals = data[int(tcp.bytes_sent()) :], refusals + 1
        tcp.wait_for("ready", refusals + 1)
    tcp.set_connected(False)
    assert status == 0 and refusals > 0
    assert server.outcome() == BULK[: 1 << 20]


def test_pieces_are_framed_reported_and_stopped_by_the_hooks(driver, peer):
    tcp = driver.new("tcp")
    server = connect(tcp, peer(reads_after(blocked := threading.Event())))
    tcp.on("progress", "config", "TransferText")
    tcp.send_in_pieces("abcdefg", 3, True)
    assert [event.values[0] for event in tcp.events("progress")] == [b"3", b"6", b"7"]
    assert [event.values[2] for event in tcp.events("reaction")] == [b"abc", b"def", b"g"]
    assert tcp.config("TransferText") == ""
    tcp.set_progress_result(1)
    assert tcp.attempt.send_in_pieces("xyz", 1, False).status == 1
    assert tcp.attempt.send(BULK * 2).status == 1
    blocked.set()
    tcp.disconnect()
    sent = server.outcome()
    assert sent.startswith(b"<3:abc><3:def><1:g>x" + BULK[:9]) and len(sent) < 2 * len(BULK)


def test_max_transfer_rate_paces_the_sends(driver, peer):
    tcp = driver.new("tcp", "MaxTransferRate=100000")
    connect(tcp, peer(read_all))
    status, _, seconds = timed(tcp.attempt.send_in_pieces, BULK[:60000], 5000, False)
    assert status == 0 and 0.4 < seconds < 5


# Lines.


@pytest.mark.parametrize(
    "settings, end, sent, expected",
    [
        ([], "\r\n", b"a\r\n\r\nb\nc\r\ntail", [(b"a", True), (b"", True), (b"b\nc", True), (b"tail", False)]),
        (["MaxLineLength=10"], "\n", b"0123456789x\ny\n", [(b"0123456789", False), (b"x", True), (b"y", True)]),
        (["SplitCRLF=True"], None, b"a\nb\rc\n\rd", [(b"a", True), (b"b", True), (b"c", True), (b"d", False)]),
    ],
)
def test_lines(driver, peer, settings, end, sent, expected):
    tcp = driver.new("tcp", *settings)
    if end:
        tcp.set_end_of_line(end)
    tcp.set_ssl(True)  # The way of splitting must come back from the buffer of the TLS level.
    connect(tcp, peer(says(sent)))
    tcp.wait_for("disconnected")
    assert pieces(tcp) == expected


def test_paused_data_waits_without_spinning_and_is_split_anew(tcp, peer):
    tcp.set_end_of_line("\n")
    tcp.set_single_line_mode(True)
    connect(tcp, peer(says_and_listens(b"one\ntwo\nthree;" + b"x" * 4000)))
    tcp.wait_for("data")
    assert int(tcp.pump(200)) < 40
    assert pieces(tcp) == [(b"one", True)]
    tcp.accept_data(True)
    tcp.wait_for("data", 2)
    assert pieces(tcp)[1:] == [(b"two", True)]
    tcp.set_end_of_line(";")
    tcp.accept_data(True)
    tcp.wait_for("data", 3)
    assert pieces(tcp)[2:] == [(b"three", True)]


def test_a_new_end_of_line_releases_buffered_data(tcp, peer):
    tcp.set_end_of_line("\n")
    connect(tcp, peer(says_and_listens(b"head\nbody")))
    tcp.wait_for("data")
    tcp.set_end_of_line("")
    tcp.wait_for("data", 2)
    assert tcp.received() == b"headbody"


def test_a_consumer_that_fails_ends_the_transfer(tcp, peer):
    tcp.set_end_of_line("\n")
    tcp.set_data_result(112, "Disk full")
    server = connect(tcp, peer(says_and_listens(b"a\nb\nc\n")))
    tcp.wait_for("disconnected")
    assert tcp.events("data", "disconnected") == [
        Event("data", [b"1", b"1"]),
        Event("disconnected", [b"112", b"Disk full"]),
    ]
    assert server.outcome() == b""


# Failing to connect, and ending a wait.


def test_a_closed_port_is_refused_at_once(tcp, peer):
    with closed_port() as port:
        status, error, seconds = timed(tcp.attempt.connect, "127.0.0.1", port)
    assert (status, error) == (10061, REFUSED) and seconds < 5
    assert tcp.events() == [
        Event("status", [b"Remote host connection failed.", b"10061", REFUSED.encode()]),
        Event("connected", [b"10061", REFUSED.encode()]),
    ]
    connect(tcp, peer(read_all))


@pytest.mark.parametrize(
    "settings, host, port, status, error",
    [
        ([], "nowhere.test", 80, 11001, "[11001] Host not found"),
        ([], "localhost\0.test", 80, 11001, "[11001] Host not found"),
        (["UseIPv6=True"], "ipv4.test", 80, 11001, "[11001] Host not found"),
        (["UseIPv6=3"], "nowhere.test", 80, 11001, "[11001] Host not found"),
        ([], "", 80, 102, "The RemoteHost address is invalid (0.0.0.0)."),
        *[([], host, 80, 102, NOT_AN_ADDRESS) for host in ("127.0.0.010", "127.1", "0x7f.0.0.1", "127.0.0.0x", "2130706433")],
        ([], "127.0.0.1.", 80, 102, NOT_AN_ADDRESS),
        (["UseIPv6=True"], "127.0.0.010", 80, 102, NOT_AN_ADDRESS),
        (["FirewallType=1", "FirewallHost=127.0.0.1", "FirewallPort=1"], "0177.0.0.1", 80, 102, NOT_AN_ADDRESS),
        ([], "127.0.0.1", 0, 116, "RemotePort can't be zero. Please specify a valid service port number."),
        ([], "127.0.0.1", 65616, 116, "The port is invalid (65616)."),
        (["LocalHost=192.0.2.1"], "127.0.0.1", 80, 10049, "[10049] Can't assign requested address"),
        (["FirewallType=1"], "a", 80, 102, "The FirewallHost address is invalid (0.0.0.0)."),
        (["FirewallType=1", "FirewallHost=127.0.0.1", "FirewallPort=0"], "a", 80, 116, "The FirewallPort is invalid (0)."),
        (["FirewallType=1", "ProxyExceptionsList=*"], "nowhere.test", 80, 11001, "[11001] Host not found"),
    ],
)
def test_a_connect_that_cannot_start(driver, settings, host, port, status, error):
    tcp = driver.new("tcp", *settings)
    assert tcp.attempt.connect(host, port)[:2] == (status, error)
    assert tcp.has_socket() == b"0"


def test_connection_timeout_bounds_only_the_connect(tcp, peer):
    use_milliseconds(tcp, 20000)
    tcp.config("ConnectionTimeout=300")
    with unanswered_port() as port:
        status, error, seconds = timed(tcp.attempt.connect, "127.0.0.1", port)
    assert (status, error) == (301, "Timeout.") and 0.25 < seconds < 5
    assert (tcp.get_timeout(), tcp.has_socket()) == (b"20000", b"0")


def test_a_silent_peer_times_out(tcp, peer):
    connect(tcp, peer(read_all))
    use_milliseconds(tcp, 200)
    status, error, seconds = timed(tcp.attempt.wait_for, "data")
    assert (status, error) == (301, "Timeout.") and 0.15 < seconds < 5


@pytest.mark.parametrize("absolute, status", [(False, 0), (True, 301)])
def test_a_trickle_renews_all_but_an_absolute_timeout(driver, peer, absolute, status):
    tcp = driver.new("tcp", f"AbsoluteTimeout={absolute}")
    connect(tcp, peer(lambda connection: trickle(connection.sendall)))
    use_milliseconds(tcp, TRICKLE_TIMEOUT_MILLIS)
    assert tcp.attempt.wait_for("disconnected").status == status


def test_a_negative_timeout_has_no_deadline(driver):
    tcp = driver.new("tcp")
    for timeout, stored in [(3000000, b"2147483"), (-3000000, b"-2147483"), (-1, b"-1")]:
        tcp.set_timeout(timeout)
        assert tcp.get_timeout() == stored
        tcp.pump(40)


def test_wm_quit_ends_a_wait_and_stays_for_the_application(driver, peer):
    tcp = driver.new("tcp")
    with unanswered_port() as port:
        tcp.post_quit(7)
        status, _, seconds = timed(tcp.attempt.connect, "127.0.0.1", port)
    assert tcp.take_quit() == b"7"
    assert status == 301 and seconds < 5


def test_an_interrupt_in_a_delivery_ends_the_wait_but_not_the_stream(tcp, peer):
    tcp.set_end_of_line("\n")
    tcp.on("data", "request_interrupt")
    connect(tcp, peer(says_and_listens(b"a\nb\nc\n")))
    assert tcp.attempt.wait_for("disconnected")[:2] == (301, "Interrupted.")
    assert tcp.received() == b"a"
    tcp.off("data")
    tcp.wait_for("data", 3)


# Closing.


@pytest.mark.parametrize("script", [says, says_and_listens])
@pytest.mark.parametrize(
    "reactions",
    [
        [("data", "disconnect")],
        [("data", "set_connected", False), ("data", "request_interrupt")],
        [("data", "set_connected", False), ("data", "accept_data", False)],
        [("data", "set_connected", False), ("data", "pump", 30)],
        [("data", "disconnect"), ("disconnected", "set_connected", False), ("status", "accept_data", True)],
    ],
)
def test_closing_from_inside_a_delivery_disconnects_once(tcp, peer, script, reactions):
    tcp.set_end_of_line("\n")
    connect(tcp, peer(script(b"a\nb\n")))
    for reaction in reactions:
        tcp.on(*reaction)
    tcp.attempt.wait_for("data")
    assert tcp.has_socket() == b"0"
    tcp.attempt.pump(10)
    assert tcp.events("disconnected", "error") == CLOSED_IN_ORDER
    assert {event.values[1] for event in tcp.events("reaction")} == {b"0"}
    assert tcp.received() in (b"a", b"ab")


# Wine reports a peer's reset as an orderly close, so these two bring about the failure from inside.
@pytest.mark.parametrize("in_a_delivery", [False, True])
def test_a_close_event_delivers_all_that_came_and_keeps_its_code(driver, peer, in_a_delivery):
    tcp = driver.new("tcp")
    connect(tcp, peer(says(BULK[:9000]))).outcome()
    if in_a_delivery:
        tcp.on("data", "report_event", FD_CLOSE, 10054)
        tcp.report_event(FD_READ, 0)
    else:
        tcp.report_event(FD_CLOSE, 10054)
    assert tcp.received() == BULK[:9000]
    assert tcp.events("disconnected") == [Event("disconnected", [b"10054", b"[10054] Connection reset by peer"])]


def test_a_failed_read_closes_with_its_code(tcp, peer):
    connect(tcp, peer(read_all))
    tcp.shut_down_receiving()
    tcp.report_event(FD_READ, 0)
    assert tcp.events("error", "disconnected") == [
        Event("error", [b"10058", b"socket error in recv: 10058"]),
        Event("disconnected", [b"10058", b"[10058] Can't send after socket shutdown"]),
    ]


def test_a_stale_close_event_does_not_end_a_connect(driver):
    tcp = driver.new("tcp")
    tcp.set_timeout(0)
    with unanswered_port() as port:
        tcp.connect("127.0.0.1", port)
        tcp.report_event(FD_CLOSE, 0)
        assert (tcp.has_socket(), tcp.events()) == (b"1", [])


def test_without_linger_closing_resets(driver, peer):
    tcp = driver.new("tcp", "Linger=False")
    server = connect(tcp, peer(says_and_listens(b"hello")))
    tcp.wait_for("data")
    tcp.disconnect()
    assert isinstance(server.outcome(), ConnectionResetError)


def test_reconnects_leak_no_handle_and_inherit_no_event(tcp, peer):
    server = peer(says(b"x"))
    for round in range(201):
        if round == 1:
            handles = tcp.count_handles()
        connect(tcp, server)
        if round % 2:
            server.outcome(round)  # The close event is now on its way, to a handle that the next socket will have.
            tcp.disconnect()
        else:
            tcp.wait_for("disconnected", round + 1)
            assert tcp.received() == b"x"
    assert tcp.count_handles() == handles
    assert tcp.events("disconnected", "error") == CLOSED_IN_ORDER * 201


def pump_until(tcp, name, count, seconds=5):
    """Runs wait cycles, without a deadline of the transport's own, until that many such events have come."""
    end = time.monotonic() + seconds
    while len(tcp.events(name)) < count and time.monotonic() < end:
        tcp.pump(20)
    return tcp.events(name)


OK = [b"0", b"OK"]


@pytest.mark.parametrize(
    "first, event, reactions, events",
    [
        ("silent", "connected", [("disconnect",)], [("connected", OK), ("disconnected", OK), ("connected", OK)]),
        ("refusing", "connected", [], [("connected", [b"10061", REFUSED.encode()]), ("connected", OK)]),
        ("closing", "disconnected", [], [("connected", OK), ("disconnected", OK), ("connected", OK)]),
        ("a refusing proxy", "connected", [("config", "FirewallType=0")],
         [("connected", [b"118", b"Firewall error. HTTP/1.1 403 Forbidden."]), ("connected", OK)]),
    ],
)
def test_a_handler_may_connect_elsewhere_from_inside_the_event(tcp, peer, first, event, reactions, events):
    second = peer(read_all)
    tcp.set_timeout(0)
    for reaction in [("off", event), *reactions, ("connect", "127.0.0.1", second.port)]:
        tcp.on(event, *reaction)
    with closed_port() as refusing:
        if first == "silent":
            tcp.connect("127.0.0.1", peer(read_all).port)
        elif first == "refusing":
            tcp.connect("127.0.0.1", refusing)
        elif first == "closing":
            tcp.connect("127.0.0.1", peer(says(b"x")).port)
        else:
            proxy = peer(lambda connection: connection.recv(4096) and connection.sendall(b"HTTP/1.1 403 Forbidden\r\n\r\n"))
            for setting in ["FirewallType=1", "FirewallHost=127.0.0.1", f"FirewallPort={proxy.port}"]:
                tcp.config(setting)
            tcp.connect("origin.test", 80)
        pump_until(tcp, "connected", 2)
    assert [(name, values) for name, values in tcp.events("connected", "disconnected")] == [
        (name, values) for name, values in events
    ]
    assert {reaction.values[1] for reaction in tcp.events("reaction")} == {b"0"}
    tcp.disconnect()
    assert second.outcome() == b""


def test_reset_closes_the_socket(driver, peer):
    tcp = driver.new("tcp")
    server = connect(tcp, peer(read_all))
    tcp.reset()
    assert server.outcome() == b""


# Address families.


def trial_log(tcp):
    return [event.values[1].decode().removeprefix("HappyEyeballs: ") for event in tcp.events("log")][1:]


TRY_6, TRY_4 = (f"Try to connect with IPv{version} addresses" for version in (6, 4))


@pytest.mark.parametrize(
    "mode, name, address, log",
    [
        ("True", "dual.test", "::1", []),
        ("2", "dual.test", "::1", []),
        ("2", "ipv4.test", "127.0.0.1", []),
        ("3", "dual.test", "::1", [TRY_6, "Connected to remote host with IPv6"]),
        ("3", "dual.test", "127.0.0.1", [TRY_6, f"Connected failed: {REFUSED}", TRY_4]),
        ("3", "ipv4.test", "127.0.0.1", [TRY_4]),
        ("3", "ipv6.test", "::1", [TRY_6]),
        ("3", "127.0.0.1", "127.0.0.1", [TRY_4]),
        ("3", "::1", "::1", [TRY_6]),
    ],
)
def test_address_family(tcp, peer, mode, name, address, log):
    tcp.config(f"UseIPv6={mode}")
    server = peer(lambda connection: connection.getpeername()[1], address)
    tcp.connect(name, server.port)
    assert trial_log(tcp) == log
    assert tcp.events("connected") == [Event("connected", [b"0", b"OK"])]
    assert tcp.addresses() == [address.encode()] * 2
    assert (tcp.config("LocalHost"), int(tcp.config("LocalPort"))) == (address, server.outcome())
    assert (tcp.get_timeout(), tcp.config("TimeoutInMilliseconds")) == (b"20", "0")


def test_silent_ipv6_gives_way_to_ipv4(tcp, peer):
    tcp.config("UseIPv6=3")
    server = peer(read_all)
    with unanswered_port("::1", server.port):
        status, _, seconds = timed(tcp.attempt.connect, "dual.test", server.port)
    assert status == 0 and 0.25 < seconds < 5
    assert trial_log(tcp) == [TRY_6, "Connected failed: Timeout.", TRY_4]


def test_an_interrupt_during_the_trial_ends_the_connect(driver, peer):
    tcp = driver.new("tcp", "UseIPv6=3")
    tcp.on("log", "request_interrupt")
    assert tcp.attempt.connect("dual.test", peer(read_all).port)[:2] == (301, "Interrupted.")
    assert tcp.has_socket() == b"0"


# The firewall.


def test_a_bypass_holds_for_one_connection_and_its_own_host(driver, peer):
    first = peer(says(b"first"))
    second = peer(says(b"second"), "127.0.0.2", first.port)
    with closed_port() as port:
        tcp = driver.new("tcp", "FirewallType=1", "FirewallHost=127.0.0.1", f"FirewallPort={port}")
        tcp.config("ProxyExceptionsList=127.*")
        for count, (server, greeting) in enumerate([(first, b"first"), (second, b"second")], 1):
            connect(tcp, server)
            tcp.wait_for("disconnected", count)
            assert tcp.received() == greeting

        tcp.forget_events()
        tcp.config("UseIPv6=True")  # The firewall is still reached over IPv4.
        assert tcp.attempt.connect("ipv4.test", first.port)[:2] == (10061, REFUSED)
    assert tcp.events("status")[0].values[0] == b"Firewall connection failed."
    assert tcp.addresses() == [b"ipv4.test", b"127.0.0.1"]


def test_a_failed_tunnel_leaves_no_connection(tcp, peer):
    server = peer(read_all)
    for setting in ["FirewallType=99", "FirewallHost=127.0.0.1", f"FirewallPort={server.port}"]:
        tcp.config(setting)
    status, error, _ = tcp.attempt.connect("origin.test", 80)
    assert status == 118 and error
    assert server.outcome() == b""


def test_a_close_during_the_set_up_ends_the_connect(driver, peer):
    server = peer(read_all)
    tcp = driver.new("tcp", "FirewallType=1", "FirewallHost=127.0.0.1", f"FirewallPort={server.port}")
    tcp.on("status", "set_connected", False)
    assert tcp.attempt.connect("origin.test", 80)[:2] == (276, "Peer disconnected")
    assert tcp.events("connected") == []


# The rest.


def test_tls_never_falls_back_to_plain_text(driver, peer):
    tcp = driver.new("tcp")
    server = peer(says(b"HTTP/1.1 200 OK\r\n\r\n"))
    tcp.set_host(server.host)
    tcp.set_port(server.port)
    tcp.set_ssl(True)
    assert tcp.attempt.blocking_connect().status != 0
    assert tcp.attempt.send("secret").status != 0
    assert tcp.received() == b""


def test_traffic_record(driver, peer, tmp_path):
    tcp = driver.new("tcp", "RecordToString=On", f"RecordToFile={windows_path(tmp_path / 'record')}")
    tcp.config(f"LogDebugFile={windows_path(tmp_path / 'log')}")
    tcp.config("LogDebugOption=1")
    server = connect(tcp, peer(lambda connection: connection.recv(99) and connection.sendall(b"a\nb")))
    tcp.send("GET $x\r\n")
    tcp.wait_for("disconnected")
    script = '\r\nexpect -exact "GET \\$x\r\n"\r\n\r\nsend -binary "a\\012b"\r\n'
    assert tcp.config("RecordToString") == (tmp_path / "record").read_bytes().decode() == script
    assert "------SEND------(8 bytes)" in (log := (tmp_path / "log").read_text()) and "RECEIVE------(3 bytes)" in log

    tcp.config(f"RecordToFile={windows_path(tmp_path / 'missing' / 'record')}")
    assert tcp.attempt.connect(server.host, server.port)[:2] == (302, "Error opening file specified by RecordToFile.")
    assert tcp.has_socket() == b"0"


def test_options_reach_the_socket_before_and_after_connecting(driver, peer):
    no_delay, keep_alive = (6, 1), (0xFFFF, 8)  # As Windows numbers them.
    for early in (True, False):
        settings = ["TcpNoDelay=True", "KeepAliveTime=30000"]
        tcp = driver.new("tcp", *(settings if early else []))
        connect(tcp, peer(read_all))
        assert (tcp.socket_option(*no_delay) != b"0", tcp.socket_option(*keep_alive) != b"0") == (early, early)
        for setting in settings:
            tcp.config(setting)
        assert tcp.socket_option(*no_delay) != b"0" and tcp.socket_option(*keep_alive) != b"0"


def test_a_new_socket_has_what_its_settings_ask_and_the_system_gives_the_rest(driver, peer):
    socket_level, keep_alive, linger, out_of_band_inline = 0xFFFF, 8, 0x80, 0x100  # As Windows numbers them.
    # The linger word is l_onoff in its low half and the seconds in its high one.
    for settings, expected in [
        ([], (0, 0)),
        (["TCPKeepAlive=True"], (1, 0)),
        (["Linger=False"], (0, 1)),
        (["LingerTime=5"], (0, 1 | 5 << 16)),
    ]:
        tcp = driver.new("tcp", *settings)
        connect(tcp, peer(read_all))
        options = [int(tcp.socket_option(socket_level, number)) for number in (keep_alive, linger, out_of_band_inline)]
        assert (options[0] != 0, options[1], options[2] != 0) == (*expected, True), settings

    port = free_port()
    tcp = driver.new("tcp", f"LocalPort={port}")
    assert connect(tcp, peer(lambda connection: connection.getpeername()[1])).outcome() == port


def test_what_cannot_change_during_a_connection(driver, peer):
    tcp = driver.new("tcp")
    tcp.set_timeout(0)
    server = connect(tcp, peer(read_all))
    for attempt, status, subject in [
        (tcp.attempt.set_port(1), 100, "You cannot change the RemotePort"),
        (tcp.attempt.set_host("localhost"), 101, "You cannot change the RemoteHost"),
        (tcp.attempt.config("LocalPort=1"), 106, "You cannot change the LocalPort"),
        (tcp.attempt.config("MaxLineLength=1"), 112, "You cannot change MaxLineLength"),
        (tcp.attempt.config("UseWindowsMessages=0"), 287, "UseWindowsMessages cannot be changed"),
        (tcp.attempt.config("UseIOCP=1"), 287, "UseWindowsMessages cannot be changed"),
    ]:
        assert attempt[:2] == (status, f"{subject} at this time. A connection is in progress.")
    assert tcp.attempt.set_connected(True).status == 104
    assert tcp.config("RemoteHostName") == server.host


def test_settings(driver):
    # Requests, then a query and its answer; or the status with which the last request is refused.
    for *requests, expected in [
        ("WinsockVersion=1", "WinsockVersion", "2.2"),
        ("UseIPv6=3", "UseIPv6", "False"),
        ("UseIPv6=2", "LocalHost=::1", "LocalHost", "::1"),
        ("UseIPv6=1", "LocalHost=fe80::1%12", "LocalHost", "fe80::1%12"),
        ("QOSTrafficType=voice", "QOSTrafficType", "4"),
        ("QOSTrafficType=9", "QOSTrafficType", "9"),
        ("SSLEnabledProtocols=0x3C00", "UseInternalSecurityAPI", "True"),
        ("SSLEnabledProtocols=0x3C00", "SSLEnabledProtocols=0x1C00", "UseInternalSecurityAPI", "False"),
        ("UseInternalSecurityAPI=1", "SSLEnabledProtocols=0xC00", "UseInternalSecurityAPI", "True"),
        ("SSLCheckCRL=2", "CheckCRL", "2"),
        ("TLS13KeyShareGroups=ffdhe_2048", "TLS13KeyShareGroups", "ffdhe_2048"),
        ("TLS12SupportedGroups=ffdhe_2048", -1),
        ("TLS13SignatureAlgorithms=sha1-rsa", -1),
        ("TLS12SignatureAlgorithms=ed25519", 202),
        ("UseInternalSecurityAPI=1", "SSLAlgorithmList", "*"),
        ("ExtendedProtection", "True"),
        ("KeepAliveInterval=5", "TCPKeepAlive", "1"),
        ("MaxTransferRate=5000000000", "MaxTransferRate", "5000000000"),
        ("FirewallType=2", "FirewallPort", "1080"),
        ("FirewallPort=8080", "FirewallType=2", "FirewallPort", "8080"),
        ("FirewallPort=8080", "FirewallType=0", "FirewallPort", "0"),
        ("FirewallTunnelAuthScheme=1", "FirewallType", "6"),
        ("FirewallType=1", "FirewallTunnelAuthScheme", "3"),
        ("FirewallHost=localhost", "FirewallHost", "127.0.0.1"),
        ("FirewallUser=" + "u" * 300, "FirewallUser", "u" * 255),
        ("FirewallTunnelAuthScheme=2", 202),
        ("MaxLineLength=0", 202),
        ("MaxLineLength=-1", 202),
        ("LocalPort=-1", 116),
        ("FirewallPort=65536", 116),
        ("NoSuchSetting=1", -1),
    ]:
        status, _, [answer] = driver.new("tcp", *requests[:-1]).attempt.config(requests[-1])
        assert (status or answer.decode()) == expected, requests


def test_the_kdc_transport_tells_its_owner_and_keeps_little(driver, peer):
    kdc = driver.new("kdc_transport")
    server = peer(says(BULK[:200000]))
    kdc.connect("ipv4.test", server.port)
    kdc.wait_for("disconnected")
    events = kdc.events("data")
    assert b"".join(event.values[0] for event in events) == BULK[:200000]
    assert events[0].values[1:] == [b"ipv4.test", b"%d" % server.port]
    assert 0 < int(kdc.kept()) <= 21 * 2048 and kdc.get_timeout() == b"60"
