"""The HTTP component: request heads, answers, connections, events and logs."""

import base64
import gzip
import random
import threading

import pytest
from harness.driver import Event
from harness.programs import windows_path
from harness.scripted_http import answer, chunked, head, kept, redirect, scripted_http, stalls_after
from harness.servers import TRICKLE_PIECES, TRICKLE_TIMEOUT_MILLIS, free_port, trickle
from harness.web import nginx

AGENT = "User-Agent: Netvane HTTP Component - https://example.com/"
BULK = random.Random(1).randbytes(1 << 20).hex().encode()
INCOMPLETE = "Connection was closed before all data was received. Http response data is incomplete."


def outcome(result):
    return result.status, result.error


def test_the_head_has_its_lines_in_order(http, site):
    site.script["*"] = answer()
    http.get(site.url("?a b#fragment"))
    assert site.requests[0].lines == [
        "GET /?a%20b HTTP/1.1", f"Host: {site.authority}", "Accept-Encoding: gzip, deflate", AGENT, "Connection: close",
    ]

    for name in ("Accept", "From", "Referer", "Pragma", "Range", "ContentType", "PostData"):
        http.set(name, name.lower())
    for setting in ("HTTPVersion=1.0", "KeepAlive=1", "HTTPMethodOverride=1", "AllowHTTPCompression=0", "UserAgent=",
                    "IfModifiedSince=then", "HttpCookies=once=1", "OtherHeaders=Host: h\r\nX: y\r\n\n\n",
                    "TransferredRequest=on"):
        http.config(setting)
    http.patch(site.url("/", user="ann:"))
    assert site.requests[1].lines == [
        "POST / HTTP/1.0", "X-HTTP-Method-Override: PATCH", "Authorization: Basic YW5uOg==", "Accept: accept",
        "From: from", "If-Modified-Since: then", "Referer: referer", "Pragma: pragma", "Range: bytes=range",
        "Cookie: once=1", "Connection: Keep-Alive", "Host: h", "X: y", "Content-Type: contenttype", "Content-Length: 8",
    ]
    assert http.config("SentHeaders") == "\r\n".join([*site.requests[1].lines, "", ""])
    assert (http.config("TransferredRequest"), http.config("HttpCookies")) == ("postdata", "")

    http.reset_transfer()
    http.config("HTTPMethodOverride=0")
    http.config("AbsoluteURI=1")
    http.set("HTTPMethod", "OPTIONS")
    http.get(site.url("/x"))
    assert site.requests[2].lines == [
        f"OPTIONS {site.url('/x')} HTTP/1.0", "Range: bytes=range", "Connection: Keep-Alive",
    ]


def test_a_request_that_cannot_be_made_sends_nothing(driver, site):
    for settings, url, expected in [
        ([], "http://a\r\nb/", (152, "No server specified in URL")),
        ([], "host:81", (153, "Specified URLScheme (host) is invalid.")),
        (["ProxyServer=127.0.0.1"], "a b://h/", (153, "Specified URLScheme (a b) is invalid.")),
        (["ProxyServer=127.0.0.1", "ProxyAuthScheme=6"], "https://h/", (153, "Unknown proxy authentication scheme.")),
        (["HTTPVersion=2.0"], site.url(), (161, "Plaintext URLs are not supported over HTTP/2.")),
    ]:
        assert outcome(driver.new("http", *settings).attempt.get(url)) == expected
    http = driver.new("http")
    assert http.attempt.get(f"http://127.0.0.1:{site.port + 65536}/").status == 116
    assert http.attempt.config("HTTPVersion=1.2").status == http.attempt.get(site.url()).status == 202
    assert site.requests == []


def test_a_proxy_is_given_the_whole_url_and_only_it_sees_its_password(http, site):
    site.script["*"] = kept(answer())
    with scripted_http({"*": kept(answer()), "http://h/deny": answer(status="407 Login.")}) as proxy:
        for setting in ("KeepAlive=1", "ProxyServer=127.0.0.1", f"ProxyPort={proxy.port}", "ProxyUser=p",
                        "ProxyPassword=q"):
            http.config(setting)
        for url in ("http://unknown.invalid:81/a", "http://[::1]/", site.url()):
            http.get(url)
            assert (proxy.requests[-1].target, proxy.requests[-1].header("Proxy-Authorization")) == (url, "Basic cDpx")
        http.config("ProxyExceptionsList=x;127.*")
        http.get(site.url())
        assert (site.requests[0].target, site.requests[0].header("Proxy-Authorization")) == ("/", None)
        assert outcome(http.attempt.get("http://h/deny")) == (151, "Proxy error: HTTP protocol error. 407 Login.")


def test_hosts_in_brackets_and_in_other_scripts(http, site):
    site.script["*"] = answer()
    with scripted_http({"/": redirect(site.url())}, address="::1") as first:
        http.config("FollowRedirects=1")
        http.get(first.url())
    assert first.requests[0].header("Host") == first.authority
    assert (len(site.requests), http.config("UseIPv6")) == (1, "False")

    for setting in ("UseIDNs=1", "ProxyServer=127.0.0.1", f"ProxyPort={site.port}"):
        http.config(setting)
    http.get("http://bücher.example/")
    assert site.requests[1].header("Host") == "xn--bcher-kva.example"


@pytest.mark.parametrize("messages", [True, False])
def test_a_connection_is_kept_for_one_server(driver, messages):
    http = driver.new("http", "KeepAlive=1", f"UseWindowsMessages={messages}")
    with nginx(locations="location /last { keepalive_timeout 0; return 200; }") as real:
        (real.root / "bulk").write_bytes(BULK)
        seen = []
        for path in ("/bulk", "/gzip/bulk"):
            http.get(real.url(path))
            assert http.body() == BULK
            seen.append(http.header("x-connection"))
        assert int(http.config("BytesTransferred")) < len(BULK)
        for action, url in [("head", "/gzip/bulk"), ("get", "/missing"), ("get", "/last"), ("head", "/bulk")]:
            assert getattr(http.attempt, action)(real.url(url)).status == (151 if url == "/missing" else 0)
            seen.append(http.header("x-connection"))
        http.head(real.url("/bulk", host="localhost"))
        assert seen + [http.header("x-connection")] == [b"1"] * 5 + [b"2", b"3"]


def test_what_follows_an_answer_never_starts_the_next(http, site):
    site.script = {
        "/trailer": kept(chunked([b"one"], trailer=b"HTTP/1.1 500 Trailer\r\n")),
        "/surplus": kept(answer(b"two") + answer(b"planted")),
        "/closes": answer(b"three"),
        "/both": kept(chunked([b"four"], "Content-Length: 2")),
        "/old": kept(b"HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nfive\r\n0\r\n\r\n"),
    }
    http.config("KeepAlive=1")
    for path, body in [("/trailer", b"one"), ("/surplus", b"two"), ("/closes", b"three"), ("/both", b"four"),
                       ("/old", b"five")]:
        http.get(site.url(path))
        assert http.body() == body
        if path == "/closes":
            http.wait_for("disconnected", 2)  # That close is not announced, so only its arrival tells of it.
    http.wait_for("disconnected", 3)
    http.get(site.url("/trailer"))
    assert [request.connection for request in site.requests] == [1, 1, 2, 3, 4, 5]


def test_a_broken_answer_fails_and_closes_even_a_kept_connection(http, site):
    http.config("KeepAlive=1")
    for entry, expected, raises_error in [
        (kept(head("200 OK", "Transfer-Encoding: chunked") + b"1\r\na\r\nzz\r\n0\r\n\r\n"),
         (164, "Illegal or missing hexadecimal sequence in chunked-encoding."), True),
        (kept(answer(gzip.compress(b"text")[:-1], "Content-Encoding: gzip")),
         (151, "Could not decompress content."), True),
        (kept(head("200 OK", "Content-Length: 4", "Content-Length: 3") + b"text"),
         (151, "HTTP protocol error. The Content-Length of the response is invalid."), True),
        (answer(b"text")[:-1], (165, INCOMPLETE), False),
        (answer(b"text", status="500")[:-1], (151, "HTTP protocol error. 500 ."), False),
        (head("304 Not Modified", "Connection: close"), (151, "HTTP protocol error. 304 Not Modified."), False),
        (b"no status line", (10057, "Connection closed."), False),
    ]:
        site.script["/"] = entry
        http.forget_events()
        assert outcome(http.attempt.get(site.url())) == expected
        assert (len(http.events("error")), http.has_socket()) == (raises_error, b"0")
    assert http.body() == b"no status line"


def test_a_body_that_ends_with_the_connection_needs_an_orderly_close(driver, site):
    site.script["/"] = stalls_after(head("200 OK") + b"cut")
    for reason, expected in [((10054, ""), (165, INCOMPLETE)), ((284, "bad record"), (284, "bad record"))]:
        http = driver.new("http")
        http.on("transfer", "break_connection", *reason)  # Wine would report a real reset as an orderly close.
        assert outcome(http.attempt.get(site.url())) == expected


def test_only_a_successful_body_reaches_the_file_or_stream(http, site, tmp_path):
    site.script = {"/": answer(BULK), "/empty": answer(), "/none": head("204"), "/bad": answer(b"page", status="404 No")}
    file = tmp_path / "out"
    http.config(f"LocalFile={windows_path(file)}")
    http.get(site.url("/"))
    http.get(site.url("/none"))
    assert (http.attempt.get(site.url("/bad")).status, http.body()) == (151, b"page")
    http.config("Append=1")
    http.get(site.url("/"))
    assert (file.read_bytes(), http.body()) == (BULK * 2, b"")
    http.config("Append=0")
    http.get(site.url("/empty"))
    assert file.read_bytes() == b""

    http.config(f"LocalFile={windows_path(tmp_path / 'no' / 'out')}")
    assert outcome(http.attempt.get(site.url("/"))) == (302, "Can't open local file for writing.")
    http.config("LocalFile=")
    http.download_stream()
    http.get(site.url("/"))
    assert http.downloaded() == [BULK, b"1"]
    http.download_stream(True)
    assert outcome(http.attempt.get(site.url("/"))) == (7, "Error writing to LocalFile.")


def test_the_limit_bounds_what_is_kept_but_not_what_is_read(http, site):
    packed = gzip.compress(BULK[:100_000])
    site.script["/"] = answer(packed, "Content-Encoding: gzip")
    http.config("MaxTransferredData=1024")
    http.get(site.url())
    assert (http.body(), http.config("BytesTransferred")) == (BULK[:1024], str(len(packed)))
    assert b"".join(event.values[3] for event in http.events("transfer")) == BULK[:100_000]
    http.config("AllowHTTPCompression=0")
    http.forget_events()
    http.get(site.url())
    assert http.body() == packed[:1024]
    assert max(len(event.values[3]) for event in http.events("transfer")) == int(http.config("MaxLineLength")) == 16384
    assert http.config("ResetTransferredData") == http.config("TransferredData") == ""


def test_every_event_comes_in_order(http, site):
    site.script["/"] = head("100 Continue") + answer(b"body", "Set-Cookie: a=1; Path=/; Secure", "X: y", "\tz")
    http.set("PostData", b"x" * 1000)
    http.config("LogLevel=0")
    http.post(site.url())
    assert [(event.name, *map(bytes.decode, event.values)) for event in http.events()] == [
        ("connection", "Remote host connection complete.", "0", "OK"),
        ("connected", "0", "OK"),
        ("start", "0"),
        ("transfer", "0", "1000", "91", ""),
        ("end", "0"),
        ("status", "HTTP/1.1", "200", "OK"),
        ("header", "Content-Length", "4"),
        ("header", "Set-Cookie", "a=1; Path=/; Secure"),
        ("cookie", "a", "1", "", "", "/", "1"),
        ("header", "X", "y"),
        ("header", "", "z"),
        ("start", "1"),
        ("transfer", "1", "4", "100", "body"),
        ("end", "1"),
        ("connection", "Remote host disconnected.", "0", "OK"),
        ("disconnected", "0", "OK"),
    ]
    assert (http.header("x"), http.config("StatusLine")) == (b"y z", "HTTP/1.1 200 OK")

    http.forget_events()
    http.config("DebugTrace=1")
    http.config("AlwaysFireStartTransfer=1")
    http.get(site.url())
    traced, *around = http.events("start", "transfer", "end")[:3]
    assert traced.values[3].startswith(b"GET / HTTP/1.1\r\n")
    assert around == [Event("start", [b"0"]), Event("end", [b"0"])]


@pytest.mark.parametrize("at_once", [True, False])
def test_a_handler_may_interrupt_but_not_act(driver, site, at_once):
    # The redirect says that it closes, or a busy machine could send the next request down the closing connection.
    site.script = {"/": answer(BULK), "/away": redirect("/", "Connection: close")}
    for event in ("log", "connected", "status", "header", "redirect", "start", "transfer", "end"):
        http = driver.new("http", "KeepAlive=1", "FollowRedirects=1", f"InterruptImmediately={at_once}")
        http.on(event, "get", "http://elsewhere/")
        http.on(event, "interrupt")
        assert outcome(http.attempt.get(site.url("/away"))) == (301, "Interrupted."), event
        assert (http.events("reaction")[0].values, http.has_socket()) == ([b"get", b"143"], b"0")
        assert event == "end" or len(http.body()) < len(BULK)
        http.off(event)
        http.get(site.url())
        assert http.body() == BULK


def test_the_timeout_is_an_idle_one_and_zero_waits(http, site):
    def trickles(request):
        request.send(head("200 OK"))
        trickle(request.send)

    site.script = {"/slow": trickles, "/stall": stalls_after(answer(b"text")[:-1])}
    http.config("TimeoutInMilliseconds=1")
    for timeout in (TRICKLE_TIMEOUT_MILLIS, 0):
        http.set_timeout(timeout)
        http.get(site.url("/slow"))
        assert http.body() == b"." * TRICKLE_PIECES
    http.set_timeout(300)
    assert outcome(http.attempt.get(site.url("/stall"))) == (301, "Timeout.")
    assert http.has_socket() == b"0"


def test_with_a_negative_timeout_the_answer_comes_through_events(http, site):
    released = threading.Event()

    def answers_late(request):
        request.read_body()
        released.wait(20)
        return answer(b"late")

    site.script = {"/": answers_late, "/cut": answer(b"ab")[:-1]}
    http.config("KeepAlive=1")
    http.set_timeout(-1)
    http.upload_stream(BULK, len(BULK))
    http.put(site.url())
    http.wait_for("end")
    assert http.config("StatusLine") == ""
    released.set()
    http.wait_for("disconnected")
    assert (http.body(), http.get_timeout(), http.events("error")) == (b"late", b"-1", [])
    assert [request.body for request in site.requests] == [BULK]

    http.get(site.url("/cut"))
    http.wait_for("disconnected", 2)
    assert http.events("error") == [Event("error", [b"165", INCOMPLETE.encode()])]
    http.get(f"http://127.0.0.1:{free_port()}/")
    http.wait_for("connected", 3)
    assert http.events("connected")[2].values[0] == b"10061"


def test_no_log_level_shows_a_password(driver, site):
    site.script = {"http://h/": redirect("http://bob:SECRET2@g/"), "http://g/": answer(b"body")}
    logs = {}
    for level in (1, 3):
        http = driver.new("http", f"LogLevel={level}", "FollowRedirects=1", "ProxyServer=127.0.0.1",
                          f"ProxyPort={site.port}", "ProxyUser=pat", "ProxyPassword=SECRET3",
                          "OtherHeaders=authorization: Bearer SECRET4")
        http.get("http://ann:SECRET1@h/")
        logs[level] = [b"|".join(event.values).decode() for event in http.events("log")]

    via = f"via proxy server '127.0.0.1:{site.port}' with credentials 'pat\\******' (Basic)|Info"
    assert logs[1] == [
        f"1|Sending Request: GET (HTTP 1.1) to http://ann:******@h/ {via}",
        "1|Response: HTTP/1.1 302 Found, 0 Bytes Transferred|Info",
        f"1|Sending Request: GET (HTTP 1.1) to http://bob:******@g/ {via}",
        "1|Response: HTTP/1.1 200 OK, 4 Bytes Transferred|Info",
    ]
    for line in ("2|Authorization: Basic ******|Info", "3|body|ResponseBody", "3|Remote Host IP: 127.0.0.1|Info"):
        assert line in logs[3]
    text = "\n".join(logs[3])
    assert "\r\nProxy-Authorization: Basic ******\r\n" in text
    logins = (b"ann:SECRET1", b"bob:SECRET2", b"pat:SECRET3")
    secrets = ["SECRET", *(base64.b64encode(login).decode() for login in logins)]
    assert [secret for secret in secrets if secret in text] == []


def test_the_scheme_decides_which_credentials_are_sent(http, site):
    site.script["/"] = answer(b"", "WWW-Authenticate: Basic", status="401 Unauthorized")

    def sent():
        count = len(site.requests)
        assert http.attempt.get(site.url()).status == 151 and len(site.requests) == count + 1
        return site.requests[-1].header("Authorization")

    http.set("User", "u")
    http.set_auth_scheme(0)
    assert sent() == sent() == "Basic dTo="
    http.config("Authorization=Token t")
    assert sent() == sent() == "Token t"
    http.config("KerberosToken=abc")
    assert sent() == "Negotiate abc"
    http.set_auth_scheme(0)
    assert sent() is None


@pytest.mark.parametrize("secure", [False, True], ids=["http", "https"])
def test_a_switch_of_protocols_that_was_not_asked_for_fails(driver, pki, secure):
    switch = head("101 Switching Protocols", "Connection: Upgrade", "Upgrade: other")
    script = {"/body": switch + b"body", "/then-200": switch + answer(b"lost"), "/bare": switch,
              "/silent": stalls_after(switch)}
    with scripted_http(script, tls=pki.server.context() if secure else None) as server:
        http = driver.new("http")
        http.set_timeout(3)
        for path in script:
            assert outcome(http.attempt.get(server.url(path))) == (151, "HTTP protocol error. 101 Switching Protocols.")
            assert http.body() == b""
        http.config("OtherHeaders=Connection: Upgrade\r\nUpgrade: other")
        assert outcome(http.attempt.get(server.url("/bare"))) == (0, "")
        # The server may switch only to a protocol that the request names (RFC 9110, 7.8).
        for answered, status in [("Upgrade: OTHER", 0), ("Upgrade: h2c", 151), ("Upgrade: other, h2c", 151),
                                 ("Upgrade:", 151), ("X-Upgrade: other", 151)]:
            server.script["/asked"] = head("101 Switching Protocols", "Connection: Upgrade", answered)
            assert http.attempt.get(server.url("/asked")).status == status, answered


def test_each_coding_is_undone_in_turn_and_one_that_cannot_be_fails(driver, site):
    text = b"version 2.0\r\n" * 20
    packed, twice = gzip.compress(text), gzip.compress(gzip.compress(text))

    def framed(transfer, data):
        return head("200 OK", f"Transfer-Encoding: {transfer}") + b"%x\r\n%s\r\n0\r\n\r\n" % (len(data), data)

    def coded(content, data):
        return answer(data, f"Content-Encoding: {content}")

    undecodable = (151, "HTTP protocol error. The response has a coding that cannot be decoded.")
    for wire, compression, expected in [
        (framed("gzip, chunked", packed), True, (0, text)),
        (framed("gzip, chunked", packed), False, (0, text)),
        (framed("identity, chunked", text), True, (0, text)),
        (coded("x-gzip", packed), True, (0, text)),
        (coded("gzip, identity", packed), True, (0, text)),
        (coded("gzip, gzip", twice), True, (0, text)),
        (coded("gzip, gzip", twice), False, (0, twice)),
        (framed("br, chunked", text), True, undecodable),
        (framed("chunked, gzip", text), True, undecodable),
        (coded("br", text), True, undecodable),
        (coded("gzip, compress", packed), True, undecodable),
    ]:
        site.script["/"] = wire
        http = driver.new("http", f"AllowHTTPCompression={compression}")
        result = http.attempt.get(site.url())
        assert (result.status, result.error if result.status else http.body()) == expected, wire[:80]


def test_no_server_can_fill_the_cookie_list_without_end(driver, site):
    def full_head(status, *headers, first=0):
        lines, size = [], 0
        while size < 250_000:
            lines.append(f"Set-Cookie: c{first + len(lines)}=value; Path=/")
            size += len(lines[-1]) + 2
        return head(status, *headers, *lines, "Content-Length: 0")

    site.script = {f"/{hop}": full_head("302 Found", f"Location: /{hop + 1}", first=hop * 20_000) for hop in range(20)}
    site.script["/20"] = answer(b"end")
    site.script["/huge"] = b"HTTP/1.1 200 OK\r\n" + b"Set-Cookie: late=1\r\n" * 14_000 + b"\r\n"
    http = driver.new("http", "FollowRedirects=1", "MaxRedirectAttempts=20", "LogLevel=0")
    http.drop_sink()  # The driver would spend more on recording the events than the component on the cookies.
    start = int(http.cpu_milliseconds())
    http.get(site.url("/0"))
    spent = int(http.cpu_milliseconds()) - start
    assert http.body() == b"end" and spent < 1000, spent
    sent = site.requests[-1].header("Cookie")
    assert len(sent) <= 256 * 1024 and sent.count("=") == 50

    assert http.attempt.get(site.url("/huge")).error == "HTTP protocol error. The response headers are too large."
    http.get(site.url("/20"))
    assert site.requests[-1].header("Cookie") == sent


def test_no_cr_or_nul_of_an_answer_reaches_the_caller(http, site):
    site.script = {
        "/fields": b"HTTP/1.1 200 OK\r\nX-A: one\rX-B: two\r\nX-C: three\0four\r\nSet-Cookie: a=b\rX: y\r\n"
                   b"Content-Length: 2\r\n\r\nok",
        "/away": b"HTTP/1.1 302 Found\r\nLocation: /there\rX: y\r\nContent-Length: 0\r\n\r\n",
        "*": answer(b"there"),
    }
    http.config("FollowRedirects=1")
    http.get(site.url("/fields"))
    assert (http.body(), http.header("X-A"), http.header("X-B"), http.header("X-C")) == (
        b"ok", b"one X-B: two", b"", b"three four",
    )
    assert http.config("TransferredHeaders") == (
        "X-A: one X-B: two\r\nX-C: three four\r\nSet-Cookie: a=b X: y\r\nContent-Length: 2\r\n"
    )
    assert [event.values for event in http.events("header", "cookie")][:4] == [
        [b"X-A", b"one X-B: two"], [b"X-C", b"three four"], [b"Set-Cookie", b"a=b X: y"],
        [b"a", b"b X: y", b"", b"", b"", b"0"],
    ]
    http.get(site.url("/away"))
    assert http.events("redirect")[0].values[0] == b"/there X: y"

    for wire, expected in [
        (b"HTTP/1.1 200 OK\rSet-Cookie: c=d\r\nContent-Length: 2\r\n\r\nok",
         "HTTP protocol error. The status line of the response is malformed."),
        (b"HTTP/1.1 099 OK\r\nContent-Length: 2\r\n\r\nok", "HTTP protocol error. The status of the response is malformed."),
        (b"HTTP/1.1 999 OK\r\nContent-Length: 2\r\n\r\nok", "HTTP protocol error. The status of the response is malformed."),
    ]:
        site.script["/"] = wire
        http.forget_events()
        assert outcome(http.attempt.get(site.url())) == (151, expected), wire
        assert (http.config("StatusLine"), http.body(), http.events("cookie", "status")) == ("", b"", [])


def test_a_transfer_encoding_without_chunked_beside_a_length_fails(http, site):
    framing = "HTTP protocol error. The response is framed both by its Transfer-Encoding and by its Content-Length."
    for codings in ("identity", "Identity", "", ", "):
        site.script["/"] = head("200 OK", f"Transfer-Encoding: {codings}", "Content-Length: 1") + b"World"
        assert outcome(http.attempt.get(site.url())) == (151, framing), codings
        assert http.body() == b""
    site.script["/"] = head("200 OK", "Transfer-Encoding: identity") + b"World"
    http.get(site.url())
    assert http.body() == b"World"
