"""The UDP component against real sockets, with window messages and with polling."""

import contextlib
import socket
import threading
import time

import pytest
from harness.driver import Event
from harness.tcp_peer import TcpPeer, read_all

FLOOD_SECONDS = 20  # Far longer than any of the waits below takes, even on a busy machine.


@pytest.fixture(params=["messages", "polling"])
def udp(request, driver):
    return driver.new("udp", f"UseWindowsMessages={request.param == 'messages'}")


@pytest.fixture
def host():
    return "127.0.0.1"


@pytest.fixture
def peer(host):
    with socket.socket(socket.AF_INET6 if ":" in host else socket.AF_INET, socket.SOCK_DGRAM) as peer:
        peer.bind((host, 0))
        peer.settimeout(20)
        yield peer


def activate(udp, peer, *settings):
    """Points the port at the peer, and gives the address at which the peer reaches it."""
    host, port = peer.getsockname()[:2]
    for setting in (f"UseIPv6={':' in host}", f"LocalHost={host}", *settings):
        udp.config(setting)
    udp.set_host(host)
    udp.set_port(port)
    udp.set_active(True)
    return udp.config("LocalHost"), int(udp.config("LocalPort"))


def received(udp):
    return [event.values[0] for event in udp.events("data")]


@pytest.mark.parametrize("host", ["127.0.0.1", "::1"])
@pytest.mark.parametrize("setting", ["UseConnection=False", "UseConnection=True", "CaptureIPPacketInfo=True"])
def test_echo(udp, peer, host, setting):
    address = activate(udp, peer, setting)
    for count, payload in enumerate([b"\0ping", bytes(range(256)) * 32], 1):
        udp.send(payload)
        data, source = peer.recvfrom(65536)
        assert source[:2] == address
        peer.sendto(data, source)
        udp.wait_for("data", count)
        assert udp.events("data")[-1].values == [payload, host.encode(), b"%d" % peer.getsockname()[1]]
    assert udp.config("DestinationAddress") == (host if "Capture" in setting else "")
    assert len(udp.events("ready")) == 1


def test_a_connected_port_hears_only_its_peer(udp, peer):
    address = activate(udp, peer, "UseConnection=True")
    with socket.socket(type=socket.SOCK_DGRAM) as stranger:
        stranger.sendto(b"forged", address)
    peer.sendto(b"real", address)
    udp.wait_for("data")
    assert received(udp) == [b"real"]


def test_oversized_and_empty_datagrams_do_not_stop_the_port(udp, peer):
    address = activate(udp, peer, "MaxPacketSize=4")
    for payload in (b"12345", b"", b"1234"):
        peer.sendto(payload, address)
    udp.wait_for("data")
    assert udp.events("error") == [Event("error", [b"10040", b"Winsock error in recv()"])]
    assert received(udp) == [b"1234"]


def test_datagrams_wait_while_they_are_not_accepted(udp, peer):
    peer.sendto(b"held", activate(udp, peer, "AcceptData=False"))
    udp.pump(100)
    assert received(udp) == []
    udp.config("AcceptData=True")
    udp.wait_for("data")


@pytest.mark.parametrize("pump", [False, True])
def test_switching_off_inside_a_delivery_waits_for_it_and_loses_nothing(udp, peer, pump):
    address = activate(udp, peer, f"PumpDataInDoEvents={pump}")
    udp.on("data", "set_active", False)
    udp.on("data", "has_socket")
    for payload in (b"one", b"two"):
        peer.sendto(payload, address)
    udp.wait_for("data")
    assert received(udp) == [b"one", b"two"]
    assert [event.values[2] for event in udp.events("reaction") if event.values[0] == b"has_socket"] == [b"1", b"1"]
    assert udp.has_socket() == b"0"


@contextlib.contextmanager
def flood(address):
    """Datagrams from a stranger to the address, as fast as they go, until the block ends or FLOOD_SECONDS have passed.
    Gives an event that is set when the flood has stopped by itself."""
    stop, ended = threading.Event(), threading.Event()

    def send():
        give_up = time.monotonic() + FLOOD_SECONDS
        with socket.socket(type=socket.SOCK_DGRAM) as stranger:
            while not stop.is_set() and time.monotonic() < give_up:
                for _ in range(100):
                    stranger.sendto(b"flood", address)
        ended.set()

    sender = threading.Thread(target=send)
    sender.start()
    try:
        yield ended
    finally:
        stop.set()
        sender.join()


def test_a_flood_of_datagrams_cannot_stretch_a_wait(udp, peer):
    # The datagrams come faster than they are read. A wait that read on while there are any would last as long as the
    # flood, which lasts far longer than any wait that ends by its own clock: so each must end while the flood is on.
    address = activate(udp, peer)
    with flood(address) as ended:
        udp.wait_for("data")
        assert (udp.attempt.pump(300).status, ended.is_set()) == (0, False)
        assert (udp.attempt.set_active(False).status, ended.is_set()) == (0, False)


def test_a_failed_qos_set_up_leaves_a_port_that_can_be_shut_down(udp, peer):
    udp.config("UseConnection=True")
    udp.config("QOSTrafficType=Voice")
    udp.set_host("127.0.0.1")
    udp.set_port(peer.getsockname()[1])
    status, error, _ = udp.attempt.set_active(True)  # Wine has no QOS.
    assert status == 307 and error.startswith("Could not initialize the QOS/QWave subsystem (error 0x")
    assert udp.has_socket() == b"1"
    udp.set_active(False)


def test_a_datagram_with_a_source_address_goes_out_once(driver, peer):
    udp = driver.new("udp", "SourceIPAddress=127.0.0.1")
    address = activate(udp, peer)
    udp.send(b"first")
    udp.send(b"second")
    assert [peer.recvfrom(100) for _ in range(2)] == [(b"first", address), (b"second", address)]
    assert udp.config("SourceMACAddress") == ""


def test_settings_and_refusals(driver, peer):
    udp = driver.new("udp", "MaxPacketSize=100000", "TTL=7", "UseConnection=True")
    attempt = udp.attempt
    idle = [attempt.send("x"), attempt.set_active(True), attempt.set_port(65536), attempt.config("MaxPacketSize=0")]
    assert [result.status for result in idle] == [109, 116, 116, 202]
    udp.set_host("255.255.255.255")
    assert udp.get_host() == b"255.255.255.255"
    udp.config("UseIPv6=3")
    assert attempt.set_host("ipv6.test").status == 11001

    _, port = activate(udp, peer)
    active = [attempt.set_active(True), attempt.set_host("localhost"), attempt.set_port(1)]
    active += [attempt.config(s) for s in ("LocalPort=1", "LocalHost=", "MaxPacketSize=1", "UseConnection=False")]
    assert [result.status for result in active] == [104, 114, 115, 106, 107, 112, 117]
    assert attempt.config("TTL=999").status != 0
    assert [udp.config(keyword) for keyword in ("MaxPacketSize", "TimeToLive")] == ["65536", "7"]

    rival = driver.new("udp", "LocalHost=127.0.0.1", f"LocalPort={port}")
    assert rival.attempt.set_active(True).status == 10048
    assert rival.has_socket() == b"0"


def test_the_completion_engine_serves_no_socket(driver):
    tcp = driver.new("tcp", "UseIOCP=1", "TimeoutInMilliseconds=1")
    assert [tcp.config("UseIOCP"), tcp.config("UseWindowsMessages")] == ["1", "0"]
    tcp.set_timeout(200)
    server = TcpPeer(read_all)
    try:
        assert tcp.attempt.connect(server.host, server.port)[:2] == (301, "Timeout.")
        tcp.disconnect()
    finally:
        server.close()
    tcp.config("UseIOCP=0")
    assert tcp.config("UseWindowsMessages") == "1"
