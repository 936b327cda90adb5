"""The HTTP component over HTTP/2: against nginx and nghttpd, and against a server that misbehaves."""

import base64
import contextlib
import gzip
import random
import struct

import pytest
from harness.logins import digest_parameters, login_squid, md5
from harness.programs import windows_path
from harness.proxies import microsocks
from harness.scripted_http2 import (
    ACK, DATA, END_HEADERS, END_STREAM, GOAWAY, HEADERS, PING, PUSH_PROMISE, RST_STREAM, SETTINGS, WINDOW_UPDATE, Frame,
    scripted_http2,
)
from harness.tls_peer import ENGINE_13, SCHANNEL
from harness.web import nghttpd, nginx_tls

DOWNLOAD = random.Random(1).randbytes(10 << 20)
UPLOAD = DOWNLOAD[: 1 << 20]
DIGEST, NTLM = 1, 4
INCOMPLETE = (165, "Connection was closed before all data was received. Http response data is incomplete.")
CANCELLED = (162, "HTTP/2 Protocol Error: Stream reset. The stream was no longer needed. Error code 0x8 (CANCEL).")

each_provider = pytest.mark.parametrize("provider", [SCHANNEL, ENGINE_13], ids=lambda provider: provider.name)


@pytest.fixture
def client(pki, driver):
    return lambda *settings: driver.new("http", "HTTPVersion=2.0", *settings)


@pytest.fixture(scope="module")
def web(pki):
    locations = "add_header X-Protocol $server_protocol always; location = /old { return 302 /text; }"
    with nginx_tls(pki.server, protocols="TLSv1.2 TLSv1.3", listen="http2", locations=locations) as site:
        (site.root / "big").write_bytes(DOWNLOAD)
        (site.root / "text").write_bytes(b"hello" * 100)
        yield site


def outcome(result):
    return result.status, result.error


@each_provider
def test_nginx(client, web, provider, tmp_path):
    http = client("KeepAlive=1", "FollowRedirects=1", *provider.settings)
    http.drop_sink()
    http.get(web.url("/big"))
    assert (http.config("StatusLine"), http.header("X-Protocol")) == ("HTTP/2.0 200 OK", b"HTTP/2.0")
    assert http.body() == DOWNLOAD
    connection = http.header("X-Connection")

    (tmp_path / "upload").write_bytes(UPLOAD)
    http.attach_file(windows_path(tmp_path / "upload"))
    http.put(web.url(f"/{provider.name}"))
    assert (web.root / provider.name).read_bytes() == UPLOAD

    http.get(web.url("/gzip/text"))
    assert (http.body(), http.header("Content-Encoding")) == (b"hello" * 100, b"gzip")
    http.head(web.url("/big"))
    assert outcome(http.attempt.get(web.url("/none"))) == (151, "HTTP protocol error. 404 Not Found.")
    assert http.attempt.post(web.url("/text")).error.startswith("HTTP protocol error. 405")
    assert http.header("X-Connection") == connection
    http.get(web.url("/old"))
    assert http.body() == b"hello" * 100

    # A kept HTTP/2 connection does not outlast a change of the version.
    for version in ("1.1", "2.0"):
        http.config(f"HTTPVersion={version}")
        http.get(web.url("/text"))
        assert http.header("X-Protocol").decode() == f"HTTP/{version}"
        http.config("KeepAlive=0")
        http.get(web.url("/text"))


@each_provider
def test_nghttpd_with_small_windows_padding_trailers_and_no_table(pki, client, provider):
    options = ["-w14", "-W15", "-b40", "-c0", "--trailer=x-last: word", "--push=/big=/other", "--no-content-length"]
    with nghttpd(pki.server, *options) as site:
        (site.root / "big").write_bytes(DOWNLOAD)
        (site.root / "other").write_bytes(b"pushed")
        http = client("KeepAlive=1", "HTTP2LocalWindowSize=100000", "TcpNoDelay=1", *provider.settings)
        http.drop_sink()
        http.get(site.url("/big"))
        assert http.body() == DOWNLOAD
        assert http.header("x-last") == b"word"
        http.config(f"OtherHeaders=X-Long: {'~' * 20000}")
        http.set("PostData", UPLOAD)
        http.post(site.url("/"))
        assert http.body() == UPLOAD


def test_each_kind_of_body_arrives_whole(pki, client):
    with nghttpd(pki.server) as site:
        http = client("KeepAlive=1")
        http.post(site.url())
        assert http.body() == b""

        http.set("PostData", b"a" * 1000)
        http.forget_events()
        http.post(site.url())
        assert [event.values[:3] for event in http.events("transfer")][0] == [b"0", b"1000", b"91"]

        for setting, unpack in [("UseChunkedEncoding=1", bytes), ("CompressHTTPRequest=1", gzip.decompress)]:
            http.config(setting)
            http.upload_stream(UPLOAD[:70000], 0)
            http.post(site.url())
            assert unpack(http.body()) == b"a" * 1000 + UPLOAD[:70000]


@each_provider
def test_a_server_without_http2(pki, client, provider):
    with nginx_tls(pki.server, protocols="TLSv1.2 TLSv1.3") as site:
        (site.root / "text").write_bytes(b"hello")
        http = client(*provider.settings)
        http.get(site.url("/text"))
        assert (http.body(), http.config("NegotiatedHTTPVersion")) == (b"hello", "1.1")
        traces = [event.values[0] for event in http.events("ssl_status")]
        assert b"Server does not support ALPN protocol h2. Falling back to HTTP/1.1" in traces
        assert (b"Using internal security API." in traces) == (provider is not SCHANNEL)
        http.config("AllowHTTPFallback=False")
        assert http.config("ALPNExtension") == "h2"
        http.config("ALPNExtension=http/1.1")
        assert http.attempt.get(site.url("/text")).status == 161


@each_provider
def test_three_requests_a_reset_and_a_ping_share_a_connection(pki, client, provider):
    def script(peer):
        peer.request()
        peer.send(peer.head(200), peer.data(b"one", END_STREAM))
        peer.request()
        peer.send(peer.head(404), peer.reset(8))
        peer.request()
        ping = peer.wait_for(PING)
        late = Frame(DATA, END_STREAM, 3, b"two")
        peer.send(ping._replace(flags=ACK), peer.head(200), late, peer.go_away(), peer.data(b"three", END_STREAM))
        peer.wait_for_close()
        return [(frame.kind, frame.stream) for frame in peer.frames if frame.stream]

    with scripted_http2(pki.server.context(provider.version), script) as site:
        http = client("KeepAlive=1", "HTTP2KeepaliveInterval=1", *provider.settings)
        http.get(site.url)
        assert outcome(http.attempt.get(site.url)) == CANCELLED
        http.get(site.url)
        assert http.body() == b"three"
        http.get(site.url)  # After the GOAWAY, on a new connection.
        assert http.body() == b"one"
        # A stream that both sides have ended, or that the server has reset, is closed: nothing more goes out on it.
        assert site.outcome() == [(HEADERS, 1), (HEADERS, 3), (HEADERS, 5)]


def test_fields_events_and_logs(pki, client):
    def script(peer):
        fields = peer.request()
        peer.send(peer.head(103, {"content-length": "0"}))
        peer.send(peer.head(200, {"set-cookie": "a=b"}), peer.data(b"hi", END_STREAM))
        peer.wait_for_close()
        return fields

    with scripted_http2(pki.server.context(), script) as site:
        others = "OtherHeaders=TE: trailers\r\nUpgrade: x\r\nX-Folded: a\r\n  b"
        http = client("LogLevel=3", "UserAgent=", "TransferredRequest=on", "Authorization=Bearer hunter2", others)
        http.get(site.url + "p?q")
        assert site.outcome() == [
            (":method", "GET"), (":scheme", "https"), (":path", "/p?q"), (":authority", f"127.0.0.1:{site.port}"),
            ("authorization", "Bearer hunter2"), ("accept-encoding", "gzip, deflate"),
            ("te", "trailers"), ("x-folded", "a b"),
        ]
    assert http.config("SentHeaders").startswith(":method: GET\r\n:scheme: https\r\n")
    assert http.config("TransferredHeaders") == ":status: 200\r\nset-cookie: a=b\r\n"
    names = [event.name for event in http.events("status", "cookie", "start", "transfer", "end")]
    assert names == ["status", "status", "cookie", "start", "transfer", "end"]
    lines = [event.values[1] for event in http.events("log")]
    assert {b"authorization: ******", b":status:200", b"Received HTTP/2 Frame type is DataFrame(0)."} <= set(lines)
    assert not any(b"hunter2" in line for line in lines)


def test_through_tunnels(client, web):
    with login_squid("ann", "word") as squid, microsocks("ann", "word") as socks:
        by_squid = ["ProxyServer=127.0.0.1", f"ProxyPort={squid}", "ProxyUser=ann", "ProxyPassword=word"]
        by_socks = ["Type=3", "Host=127.0.0.1", f"Port={socks.port}", "User=ann", "Password=word"]
        for number, settings in enumerate([
            [f"ProxyAuthScheme={DIGEST}", *by_squid, *SCHANNEL.settings],
            [f"ProxyAuthScheme={NTLM}", *by_squid, *ENGINE_13.settings],
            [f"Firewall{setting}" for setting in by_socks],
        ]):
            http = client("KeepAlive=1", "TransferredRequest=on", *settings)
            http.drop_sink()
            url = web.url(f"/tunnelled-{number}")
            http.set("PostData", UPLOAD[:200000])
            http.put(url)
            connection = http.header("X-Connection")
            http.get(url)
            assert (http.body(), http.header("X-Protocol")) == (UPLOAD[:200000], b"HTTP/2.0")
            assert http.header("X-Connection") == connection
            assert "authorization" not in http.config("SentHeaders").lower()


def log_in(http, scheme):
    http.set_auth_scheme(scheme)
    http.set("User", "ann")
    http.set("Password", "word")
    return http


def test_a_digest_login_starts_over_when_it_is_challenged_in_mid_upload(pki, client):
    """The server widens no window for a stranger, so the challenge meets an upload that is waiting."""
    def script(peer):
        got = digest_parameters(dict(peer.request()).get("authorization"))
        if got.get("nonce") != "n":
            peer.send(peer.head(401, {"www-authenticate": 'Digest realm="r", nonce="n"'}), peer.data(b"no", END_STREAM))
        elif got["response"] == md5(md5("ann", "r", "word"), "n", md5("POST", "/")):
            peer.send(*(Frame(WINDOW_UPDATE, 0, stream, b"\1\0\0\0") for stream in (0, peer.stream)))
            peer.send(peer.head(200), peer.data(md5(peer.body()).encode(), END_STREAM))
        peer.wait_for_close()

    with scripted_http2(pki.server.context(), script) as site:
        http = log_in(client("KeepAlive=1"), DIGEST)
        http.set("PostData", UPLOAD[:100000])
        http.post(site.url)
        assert http.body().decode() == md5(UPLOAD[:100000])


def test_an_ntlm_login_stays_on_its_connection_and_sends_the_body_once(pki, client):
    challenge = base64.b64encode(b"NTLMSSP\0\2" + bytes(11) + b"\1\2\0\0" + b"8 random" + bytes(16)).decode()

    def script(peer):
        rounds = []
        for status, fields in [(401, {"www-authenticate": f"NTLM {challenge}"}), (200, {})]:
            token = base64.b64decode(dict(peer.request())["authorization"].removeprefix("NTLM "))
            rounds.append((peer.stream, token[8], peer.body()))
            peer.send(peer.head(status, fields), peer.data(b"%d" % status, END_STREAM))
        return rounds

    with scripted_http2(pki.server.context(), script) as site:
        http = log_in(client("PostDataAfterNegotiate=1", "UseSystemSSPI=False"), NTLM)
        http.set("PostData", b"form")
        http.post(site.url)
        http.wait_for("disconnected")  # NTLM keeps the connection, until the server ends it.
        assert (http.body(), site.outcome()) == (b"200", [(1, 1, b""), (3, 3, b"form")])


def test_a_broken_answer_fails_the_request(pki, client):
    refused_push = "PROTOCOL_ERROR: Receive PushPromise Frame, but enable accept PushPromise ia false."
    for frames, closes, expected in [
        (lambda p: [], True, (10057, "Connection closed.")),
        (lambda p: [p.head(200), p.data(b"cut")], True, INCOMPLETE),
        (lambda p: [p.head(200, {"content-length": "4"}), p.data(b"cut")], True, INCOMPLETE),
        (lambda p: [p.head(200, {"content-length": "5"}), p.data(b"whole")], True, (0, "")),
        (lambda p: [p.head(200), p.data(b"cut"), p.go_away()], True, INCOMPLETE),
        (lambda p: [p.head(200), p.data(b"cut"), p.reset(0)], False, INCOMPLETE),
        (lambda p: [p.head(200, {"content-length": "2"}), p.data(b"cut", END_STREAM)], False,
         (1, "PROTOCOL_ERROR: Receive Data Frame beyond the content-length.")),
        (lambda p: [p.head(200), p.data(bytes(16385), END_STREAM)], False,
         (6, "FRAME_SIZE_ERROR: Receive DataFrame with payloadLen 16385 more than 16384.")),
        (lambda p: [p.head(200), p.data(b"cut"), p.reset(8)], False, CANCELLED),
        (lambda p: [Frame(HEADERS, END_HEADERS, 1, b"\x88\xff\x00")], False,
         (9, "The header compression context could not be maintained.")),
        (lambda p: [Frame(PUSH_PROMISE, END_HEADERS, 1, b"\0\0\0\2")], False, (1, refused_push)),
        (lambda p: [p.head(200), p.data(b"whole", END_STREAM), Frame(PING, 0, 0, bytes(8))], True, (0, "")),
        (lambda p: [p.head(200, {"content-length": "0"}), p.data(b"", END_STREAM)], True, (0, "")),
        # The reserved bit of a stream's identifier is passed over.
        (lambda p: [p.head(200), Frame(DATA, END_STREAM, 0x80000001, b"whole")], True, (0, "")),
    ]:
        def script(peer):
            peer.request()
            peer.send(*frames(peer))
            if not closes:
                peer.wait_for_close()

        with scripted_http2(pki.server.context(), script) as site:
            assert outcome(client("KeepAlive=1").attempt.get(site.url)) == expected


def test_a_server_that_breaks_a_rule_hears_which(pki, client):
    """The request fails with the protocol's code, which the client sends in a GOAWAY or in a RST_STREAM."""
    def go_away(code):
        return Frame(GOAWAY, 0, 0, struct.pack(">II", 0, code))

    def reset(code):
        return Frame(RST_STREAM, 0, 1, struct.pack(">I", code))

    def setting(identifier, value):
        return Frame(SETTINGS, 0, 0, struct.pack(">HI", identifier, value))

    priority, largest = 2, 0x7FFFFFFF
    field = b"\0\1x\1y"  # x: y, outside the table
    beyond = "window beyond 2147483647."
    compression = (9, "The header compression context could not be maintained.")
    short = (1, "PROTOCOL_ERROR: Receive the end of the stream short of the content-length.")
    for frames, expected, told in [
        # The client's window is 1000 bytes.
        (lambda p: [p.head(200), p.data(bytes(1001), END_STREAM)],
         (3, "FLOW_CONTROL_ERROR: Receive Data Frame beyond the stream's window."), go_away(3)),
        (lambda p: [Frame(WINDOW_UPDATE, 0, 0, struct.pack(">I", largest))],
         (3, f"FLOW_CONTROL_ERROR: Receive WindowUpdate Frame that takes the connection's {beyond}"), go_away(3)),
        (lambda p: [Frame(WINDOW_UPDATE, 0, 1, struct.pack(">I", largest))],
         (3, f"FLOW_CONTROL_ERROR: Receive WindowUpdate Frame that takes the stream's {beyond}"), reset(3)),
        (lambda p: [Frame(HEADERS, END_HEADERS, 1, field), p.head(200), p.data(b"ok", END_STREAM)],
         (1, "PROTOCOL_ERROR: Receive Headers Frame without a status."), reset(1)),
        (lambda p: [p.head(200, {"content-length": "0"}), p.data(b"x", END_STREAM)],
         (1, "PROTOCOL_ERROR: Receive Data Frame beyond the content-length."), reset(1)),
        (lambda p: [p.head(200), p.data(b"ok"), Frame(HEADERS, END_HEADERS, 1, field), p.data(b"", END_STREAM)],
         (1, "PROTOCOL_ERROR: Receive a trailer that does not end the stream."), reset(1)),
        # The end of a stream that the data do not fill, also if a trailer names another length.
        (lambda p: [p.head(200, {"content-length": "4"}), p.data(b"cut", END_STREAM)], short, reset(1)),
        (lambda p: [p.head(200, {"content-length": "9"}), p.data(b"cut"),
                    Frame(HEADERS, END_HEADERS | END_STREAM, 1, b"\x0f\x0d\x013")], short, reset(1)),
        # A length ahead of the status, a field of HTTP/1.x that would hide the length, and a status of HTTP/1.x only.
        (lambda p: [Frame(HEADERS, END_HEADERS, 1, b"\x0f\x0d\x012\x88"), p.data(b"abcdef", END_STREAM)],
         (1, "PROTOCOL_ERROR: Receive Headers Frame with a misplaced pseudo-header."), reset(1)),
        (lambda p: [p.head(200, {"x-a": "one\rx-b: two"}), p.data(b"abc", END_STREAM)],
         (1, "PROTOCOL_ERROR: Receive Headers Frame with a malformed field."), reset(1)),
        (lambda p: [p.head(200, {"content-length": "9", "transfer-encoding": "chunked"}), p.data(b"abc", END_STREAM)],
         (1, "PROTOCOL_ERROR: Receive Headers Frame with a connection-specific field."), reset(1)),
        # A status outside 100 to 599 is malformed as in HTTP/1.x, and so is a 101.
        (lambda p: [p.head(101), p.head(200), p.data(b"ok", END_STREAM)],
         (151, "HTTP protocol error. The status of the response is malformed."), reset(1)),
        (lambda p: [p.head("099"), p.data(b"ok", END_STREAM)],
         (151, "HTTP protocol error. The status of the response is malformed."), reset(1)),
        (lambda p: [setting(2, 2)], (1, "PROTOCOL_ERROR: Receive Settings Frame with EnablePush 2."), go_away(1)),
        (lambda p: [setting(4, largest + 1)],
         (3, "FLOW_CONTROL_ERROR: Receive Settings Frame with InitialWindowSize 2147483648."), go_away(3)),
        # A size update after a field, and one above the table's size.
        (lambda p: [Frame(HEADERS, END_HEADERS, 1, b"\x88\x20")], compression, go_away(9)),
        (lambda p: [Frame(HEADERS, END_HEADERS, 1, b"\x3f\xe2\x1f\x88")], compression, go_away(9)),
        (lambda p: [Frame(RST_STREAM, 0, 1)],
         (6, "FRAME_SIZE_ERROR: Receive RstSteamFrame with payloadLen 0, which must be 4."), go_away(6)),
        (lambda p: [Frame(priority, 0, 1, bytes(4))],
         (6, "FRAME_SIZE_ERROR: Receive PriorityFrame with payloadLen 4, which must be 5."), go_away(6)),
        (lambda p: [Frame(SETTINGS, 0, 0, bytes(5))],
         (6, "FRAME_SIZE_ERROR: Receive SettingsFrame with payloadLen 5, which must be a multiple of 6."), go_away(6)),
    ]:
        def script(peer):
            peer.request()
            peer.send(*frames(peer))
            return peer.wait_for(told.kind)

        with scripted_http2(pki.server.context(), script) as site:
            assert outcome(client("KeepAlive=1", "HTTP2LocalWindowSize=1000").attempt.get(site.url)) == expected
            assert site.outcome() == told


def test_only_the_final_head_shapes_the_answer(pki, client):
    """The fields of an interim head and of a trailer are seen, but, as over HTTP/1.1, set no place, cookie or login."""
    paths, cookies = [], []

    def script(peer):
        fields = dict(peer.request())
        paths.append(fields[":path"])
        cookies.append(fields.get("cookie"))
        early = {":status": "103", "set-cookie": "early=1", "location": "/early", "www-authenticate": "Basic realm=e"}
        late = {"location": "/late", "set-cookie": "late=1"}
        if fields[":path"] == "/interim":
            peer.send(Frame(HEADERS, END_HEADERS, peer.stream, peer.encode(early)), peer.head(200),
                      peer.data(b"ok", END_STREAM))
        elif fields[":path"] == "/trailer":
            peer.send(peer.head(303), peer.data(b"moved"),
                      Frame(HEADERS, END_HEADERS | END_STREAM, peer.stream, peer.encode(late)))
        else:
            peer.send(peer.head(200), peer.data(b"elsewhere", END_STREAM))
        peer.wait_for_close()

    with scripted_http2(pki.server.context(), script) as site:
        http = client("FollowRedirects=1")
        http.get(site.url + "interim")
        assert (http.body(), http.events("redirect")) == (b"ok", [])
        assert outcome(http.attempt.get(site.url + "trailer")) == (
            151, "HTTP protocol error. Expected header 'redirectlocation' was not found.",
        )
        assert [event.values for event in http.events("header")][-2:] == [[b"location", b"/late"],
                                                                           [b"set-cookie", b"late=1"]]
        http.get(site.url + "check")
        assert (paths, cookies) == (["/interim", "/trailer", "/check"], [None] * 3)


def test_an_upload_that_the_server_does_not_take(pki, client):
    def post(frames, timeout=20):
        def script(peer):
            peer.request()
            peer.wait_for(DATA)
            if frames:
                peer.send(*frames(peer))
                peer.wait_for_close()

        with scripted_http2(pki.server.context(), script) as site:
            http = client("KeepAlive=1")
            http.set_timeout(timeout)
            http.set("PostData", UPLOAD)
            return outcome(http.attempt.post(site.url))

    assert post(lambda p: [p.head(403, flags=END_STREAM)]) == (151, "HTTP protocol error. 403 Forbidden.")
    assert post(lambda p: [p.head(200, flags=END_STREAM), p.reset(0)]) == (0, "")
    assert post(lambda p: [p.reset(8)]) == CANCELLED
    assert post(lambda p: [p.head(200, flags=END_STREAM), p.reset(8)]) == (
        151, "Cannot upload PostData: PROTOCOL_ERROR: Send Data Frame with error state CLOSED.",
    )
    assert post(lambda p: [p.head(100)], timeout=2) == (301, "Timeout.")
    assert post(None)[0] in (151, 10057)  # A send or a wait may be the first to notice the close.
    # Pings from a server that reads nothing would leave their answers waiting in memory.
    widen = [Frame(WINDOW_UPDATE, 0, stream, struct.pack(">I", 0x7FFF0000)) for stream in (0, 1)]
    assert post(lambda p: [*widen, *[Frame(PING, 0, 0, bytes(8))] * 300000], timeout=5) == (
        11, "ENHANCE_YOUR_CALM: Receive more frames that ask for a reply than can wait.",
    )


def test_an_interrupt_and_asynchronous_use(client, web):
    http = client("KeepAlive=1")
    http.on("transfer", "interrupt")
    assert outcome(http.attempt.get(web.url("/big"))) == (301, "Interrupted.")
    http.set("PostData", UPLOAD)
    assert outcome(http.attempt.put(web.url("/never"))) == (301, "Interrupted.")
    assert not (web.root / "never").exists()

    http = client()
    http.set_timeout(-1)
    http.get(web.url("/text"))
    http.wait_for("disconnected")
    assert (http.body(), http.events("error")) == (b"hello" * 100, [])


def test_a_request_that_a_goaway_leaves_unprocessed_fails_at_once(pki, client):
    connections = iter(range(2))

    def script(peer):
        peer.request()
        if next(connections) == 0:
            peer.send(Frame(GOAWAY, 0, 0, struct.pack(">II", 0, 0)))
        else:
            peer.send(peer.head(200), peer.data(b"ok", END_STREAM))
        peer.wait_for_close()

    with scripted_http2(pki.server.context(), script) as site:
        http = client("KeepAlive=1")
        http.set_timeout(20)  # Only the GOAWAY can end the wait before that.
        assert outcome(http.attempt.get(site.url)) == (163, "HTTP/2 GOAWAY: the server did not process the request.")
        http.get(site.url)
        assert http.body() == b"ok"


@pytest.mark.parametrize("asking", [Frame(PING, 0, 0, bytes(8)), Frame(SETTINGS, 0, 0)], ids=["ping", "settings"])
def test_a_server_that_asks_for_replies_and_never_reads_them_is_told_to_calm_down(pki, client, asking):
    def script(peer):
        peer.request()
        with contextlib.suppress(OSError):  # Until the client gives up the connection.
            while True:
                peer.send(*[asking] * 1000)

    with scripted_http2(pki.server.context(), script) as site:
        http = client()
        http.set_timeout(20)
        assert outcome(http.attempt.get(site.url)) == (
            11, "ENHANCE_YOUR_CALM: Receive more frames that ask for a reply than can wait.",
        )
