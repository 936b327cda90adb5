"""Tunnels through real proxies, and through a scripted one."""

import base64
import contextlib
import re
import select
import socket
import time

import pytest
from harness.logins import login_squid
from harness.programs import windows_path
from harness.proxies import dante, microsocks, tinyproxy
from harness.scripted_http import answer, chunked, head, scripted_http
from harness.tcp_peer import TcpPeer, read_all
from harness.tls_peer import ENGINE_13, SCHANNEL

HTTP, SOCKS4, SOCKS5, NTLM, NEGOTIATE, DIGEST, SOCKS4A = 1, 2, 3, 4, 5, 6, 10
ALL = [HTTP, SOCKS4, SOCKS5, NTLM, NEGOTIATE, DIGEST, SOCKS4A]
USER, PASSWORD = "ann", "opensesame"
BODY = bytes(range(256)) * 1000


def serve_socks4a(client):
    """None of the real proxies speaks it."""
    port = int.from_bytes(read_all(client, 8)[2:4], "big")
    _user, host = (b"".join(iter(lambda: client.recv(1), b"\0")) for _ in range(2))
    with socket.create_connection((host, port)) as origin:
        client.sendall(b"\0\x5a" + bytes(6))
        while data := (source := select.select([client, origin], [], [])[0][0]).recv(65536):
            (origin if source is client else client).sendall(data)


@pytest.fixture(scope="module")
def ports(pki):
    """By firewall type. All but SOCKS 4 and 4A demand the login. The root is trusted before any test runs."""
    with (
        tinyproxy(USER, PASSWORD) as http,
        dante() as socks4,
        microsocks(USER, PASSWORD) as socks5,
        contextlib.closing(TcpPeer(serve_socks4a)) as socks4a,
        login_squid(USER, PASSWORD) as challenger,
    ):
        simple = {HTTP: http.port, SOCKS4: socks4.port, SOCKS5: socks5.port, SOCKS4A: socks4a.port}
        yield simple | dict.fromkeys((NTLM, NEGOTIATE, DIGEST), challenger)


def behind(driver, kind, firewall, port, password=PASSWORD):
    settings = {"Type": firewall, "Host": "127.0.0.1", "Port": port, "User": USER, "Password": password}
    return driver.new(kind, *(f"Firewall{name}={value}" for name, value in settings.items()))


@pytest.mark.parametrize("firewall", ALL)
def test_a_tunnel_carries_http_and_no_log_shows_its_password(driver, ports, site, firewall, tmp_path):
    site.script["*"] = answer(BODY)
    http = behind(driver, "http", firewall, ports[firewall])
    for setting in ("LogLevel=3", f"LogDebugFile={windows_path(tmp_path / 'log')}", "LogDebugOption=1"):
        http.config(setting)
    http.head(site.url("/", user=f"bob:{PASSWORD}"))
    assert site.requests[0].header("Authorization") and not site.requests[0].header("Proxy-Authorization")

    lines = [event.values for event in http.events("log")]
    assert {b"FirewallRequest", b"FirewallResponse"} <= {kind for _, _, kind in lines}
    rows = re.findall(r"^    \w{8}  (.{48})", (tmp_path / "log").read_text("latin-1"), re.MULTILINE)
    dump = bytes.fromhex("".join(rows))
    assert b"Authorization: Basic ******" in dump
    for log in (dump, b"".join(text for _, text, _ in lines)):
        for secret in (PASSWORD.encode(), *(base64.b64encode(f"{name}:{PASSWORD}".encode()) for name in (USER, "bob"))):
            assert secret not in log

    http.config("LogDebugOption=0")
    http.drop_sink()
    # The proxy resolves the name, and a stock /etc/hosts gives "localhost" both loopbacks.
    with both_loopbacks({"*": answer(BODY)}) as port:
        http.get(f"http://{'*' if firewall == SOCKS5 else ''}localhost:{port}/")
    assert http.body() == BODY


@contextlib.contextmanager
def both_loopbacks(script, tries=20):
    """Yields a port on which one script is served on ::1 and on 127.0.0.1. The port that the system gives on one
    address may be taken on the other by a test running beside this one, so another is tried."""
    for _ in range(tries):
        with contextlib.ExitStack() as servers:
            six = servers.enter_context(scripted_http(script, address="::1"))
            try:
                servers.enter_context(scripted_http(six.script, port=six.port))
            except OSError:
                continue
            yield six.port
            return
    raise OSError("no port is free on both loopback addresses")


@pytest.mark.parametrize("firewall, provider", [*((each, SCHANNEL) for each in ALL), (HTTP, ENGINE_13)])
def test_a_tunnel_carries_tls(pki, driver, ports, firewall, provider):
    http = behind(driver, "http", firewall, ports[firewall])
    for setting in provider.settings:
        http.config(setting)
    with scripted_http({"*": answer(BODY)}, tls=pki.server.context(provider.version)) as site:
        http.get(site.url())
    assert http.body() == BODY


@pytest.mark.parametrize(
    "firewall, text",
    [
        (HTTP, r"Firewall error\. HTTP/1\.. 40[17] .*\."),
        (SOCKS5, r"firewall authentication failed: \d+"),
        (NTLM, "Firewall error after NTLM authentication.* 407 Proxy Authentication Required"),
        (DIGEST, "Firewall error after digest authentication.* 407 Proxy Authentication Required"),
    ],
)
def test_a_wrong_password_gives_its_text_and_no_connection(driver, ports, site, firewall, text):
    http = behind(driver, "http", firewall, ports[firewall], "wrong")
    status, error, _ = http.attempt.get(site.url())
    assert status == 118 and re.fullmatch(text, error)
    assert [event.values[0] for event in http.events("error", "connected")] == [b"118", b"118"]
    assert (http.has_socket(), http.body(), site.requests) == (b"0", b"", [])


def test_the_proxy_settings_make_a_tunnel_whose_login_the_server_never_sees(driver, ports, site):
    site.script["*"] = answer(b"through")
    http = driver.new("http", "ProxyServer=127.0.0.1", f"ProxyPort={ports[HTTP]}")
    http.config(f"ProxyUser={USER}")
    http.config(f"ProxyPassword={PASSWORD}")
    http.set_proxy_ssl(3)
    http.get(site.url("/page"))
    assert (site.requests[0].target, site.requests[0].header("Proxy-Authorization")) == ("/page", None)


def replying(*replies, slowly=False, hangs_up=False):
    """A proxy that answers each request with the next reply, and returns all that it was sent."""

    def script(client):
        client.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        heard = b""
        for reply in replies:
            heard += client.recv(65536)
            for piece in [bytes([byte]) for byte in reply] if slowly else [reply]:
                client.sendall(piece)
                time.sleep(0.001)
        return heard if hangs_up else heard + read_all(client)

    return contextlib.closing(TcpPeer(script))


OFFERS = ["Basic realm=r", 'Digest realm="r", nonce="n"', 'Digest realm="r", nonce="m", algorithm=SHA-256', "NTLM"]
CHALLENGE = chunked([b"a\r\n", b"b"], *(f"Proxy-Authenticate: {offer}" for offer in OFFERS), status="407 Log in")


@pytest.mark.parametrize("slowly", [False, True])
@pytest.mark.parametrize(
    "firewall, replies, asked",
    [
        (HTTP, [head("200 OK")], b"CONNECT 10.0.0.1:25 "),
        (DIGEST, [CHALLENGE, head("200 OK")], b'nonce="n"'),
        (SOCKS5, [b"\5\0", b"\5\0\0\4" + bytes(18)], b"\1\x0a\0\0\1\0\x19"),
    ],
)
def test_what_comes_with_the_last_reply_is_data_in_the_callers_own_lines(driver, firewall, replies, asked, slowly):
    with replying(*replies[:-1], replies[-1] + b"220 ready|", slowly=slowly) as proxy:
        tcp = behind(driver, "tcp", firewall, proxy.port)
        tcp.set_end_of_line("|")
        tcp.connect("10.0.0.1", 25)
        tcp.wait_for("data")
        assert tcp.received() == b"220 ready"
        tcp.disconnect()
        assert asked in proxy.outcome()


@pytest.mark.parametrize("firewall, reply", [(HTTP, b"HTTP/1.1 200 OK\r\n"), (DIGEST, CHALLENGE[:-3]), (SOCKS4, b"\0\x5a")])
def test_a_close_in_the_middle_of_a_reply_ends_the_connect(driver, firewall, reply):
    with replying(reply, hangs_up=True) as proxy:
        tcp = behind(driver, "tcp", firewall, proxy.port)
        assert tcp.attempt.connect("10.0.0.1", 25)[:2] == (276, "Peer disconnected")
        assert tcp.events("connected", "data") == []


def test_a_refusal_is_closed_without_a_caller_who_waits_and_its_page_is_not_data(driver):
    with replying(answer(BODY[:20000], status="403 Forbidden")) as proxy:
        tcp = behind(driver, "tcp", HTTP, proxy.port)
        tcp.set_timeout(0)
        tcp.on("connected", "send", "for the server")
        tcp.connect("10.0.0.1", 25)
        tcp.wait_for("disconnected")
        assert tcp.events("connected")[0].values == [b"118", b"Firewall error. HTTP/1.1 403 Forbidden."]
        assert (tcp.events("data"), tcp.has_socket(), tcp.bytes_sent()) == ([], b"0", b"0")
        assert tcp.events("reaction")[0].values[1] == b"10057"
