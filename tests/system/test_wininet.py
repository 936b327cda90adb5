"""The HTTP component with UseWinInet, against nginx and a scripted server."""

import gzip
import random
import time

import pytest
from harness.programs import windows_path
from harness.proxies import tinyproxy
from harness.scripted_http import answer, head, redirect, scripted_http
from harness.servers import free_port
from harness.web import nginx

BULK = random.Random(1).randbytes(100_000)


@pytest.fixture
def site():
    """WinINet keeps connections for every later request of the process, so each answer says that it closes."""
    with scripted_http(says_it_closes=True) as server:
        yield server


@pytest.fixture
def http(pki, driver):
    """The root must be trusted before WinINet builds its first chain."""
    return driver.new("http", "UseWinInet=True")


@pytest.mark.parametrize("messages", [True, False])
def test_nginx_takes_and_gives_files(http, messages, tmp_path):
    http.config(f"UseWindowsMessages={messages}")
    with nginx(locations='location = /form { return 200 "$request_method $content_length"; }') as web:
        (tmp_path / "file").write_bytes(BULK)
        http.set("PostData", "start")
        http.attach_file(windows_path(tmp_path / "file"))
        http.put(web.url("/stored"))
        http.post(web.url("/form"))
        assert http.body() == b"POST 100005"
        http.reset_transfer()
        http.get(web.url("/stored"))
        assert http.body() == b"start" + BULK
        http.head(web.url("/stored"))
        assert (http.body(), http.header("Content-Length")) == (b"", b"100005")
        assert http.attempt.get(web.url("/missing"))[:2] == (151, "404 Not Found")
        assert b"nginx" in http.body()


def test_the_request_has_the_settings_and_the_answer_raises_its_events(http, site):
    padding = "x" * 3000
    site.script = {"/old": redirect("/new"), "/new": answer(b"hello", "Set-Cookie: a=b", f"A: {padding}", f"B: {padding}")}
    for name in ("Accept", "From", "Referer", "Pragma"):
        http.set(name, name.lower())
    for setting in ("HTTPVersion=1.0", "OtherHeaders=Pragma: other\r\nCookie: c=d", "UserAgent=agent", "FollowRedirects=1"):
        http.config(setting)
    http.get(site.url("/old"))
    request = site.requests[0]
    assert request.lines[0] == "GET /old HTTP/1.0"
    expected = {"Accept": "accept", "From": "from", "Referer": "referer", "Cookie": "c=d", "User-Agent": "agent"}
    assert {name: request.header(name) for name in expected} == expected

    events = [event for event in http.events() if event.name not in ("ssl_status", "log")]
    assert " ".join(event.name for event in events) == (
        "connected start end header header header start end disconnected redirect "
        "connected start end header header header cookie header header start transfer end disconnected"
    )
    assert events[-3].values == [b"1", b"5", b"100", b"hello"] and http.events("ssl_status")
    http.get(site.url("/new"))
    assert (http.config("StatusLine"), http.config("StatusCode")) == ("HTTP/1.1 200 OK", "0")
    assert http.config("TransferredHeaders").count(padding) == 2


def test_only_a_success_goes_to_the_local_file(http, site, tmp_path):
    site.script = {"/": answer(b"body"), "/error": answer(b"page", status="500 Oops")}
    file = tmp_path / "file"
    http.config(f"LocalFile={windows_path(file)}")
    http.get(site.url())
    assert http.attempt.get(site.url("/error"))[:2] == (151, "500 Oops")
    http.config("Append=True")
    http.config("MaxTransferredData=3")
    http.get(site.url())
    assert (file.read_bytes(), http.body()) == (b"bodybody", b"bod")


def test_failures_have_their_codes(driver, site, tmp_path):
    site.script = {"/": answer(b"body"), "/cut": answer(BULK)[:-1]}
    nowhere = windows_path(tmp_path / "no" / "file")
    for settings, url, code, text in [
        ([], "ftp://host/", 153, "Specified URLScheme is invalid."),
        ([], "", 152, "No server specified in URL"),
        ([], f"http://127.0.0.1:{free_port()}/", 12029, "Internet Cannot Connect."),
        # WinINet would read it as octal, where a certificate is matched as decimal.
        ([], f"http://127.0.0.010:{free_port()}/", 102, "The host address is invalid: a number must be four"),
        ([], site.url("/cut"), 165, "Connection was closed before all data was received."),
        ([f"LocalFile={nowhere}"], site.url(), 302, "Can't open local file for writing."),
    ]:
        status, error, _ = driver.new("http", "UseWinInet=True", *settings).attempt.get(url)
        assert (status, error[: len(text)]) == (code, text)
    http = driver.new("http", "UseWinInet=True")
    http.download_stream(True)
    assert http.attempt.get(site.url()).error == "Error writing to LocalFile"
    http.attach_file(nowhere)
    assert http.attempt.post(site.url())[:2] == (302, "Can't open attached file for reading.")


@pytest.mark.parametrize("event", ["transfer", "header", "ssl_status"])
def test_a_handler_interrupts_the_transfer_and_the_next_one_works(http, site, event):
    def trickles(request):
        request.send(head("200 OK"))
        while True:
            request.send(bytes(2000))
            time.sleep(0.01)

    site.script = {"/": answer(b"body", "A: b"), "/endless": trickles}
    http.on(event, "interrupt")
    assert http.attempt.get(site.url("/endless" if event != "header" else "/"))[:2] == (301, "Interrupted.")
    assert len(http.events(event)) == 1
    http.drop_sink()
    http.get(site.url())
    assert http.body() == b"body"


def test_https_is_verified(driver, pki):
    for identity, code in [(pki.server, 0), (pki.issue("other.test"), 12038)]:
        with scripted_http({"*": answer(b"body")}, tls=identity.context()) as site:
            assert driver.new("http", "UseWinInet=True").attempt.get(f"https://localhost:{site.port}/").status == code


def test_a_named_proxy_is_used(http, site):
    site.script["*"] = answer(b"body")
    with tinyproxy() as proxy:
        http.config("ProxyServer=127.0.0.1")
        http.config(f"ProxyPort={proxy.port}")
        http.get(site.url())
    assert "tinyproxy" in site.requests[0].header("Via")


@pytest.mark.parametrize("path", ["wininet", "socket"])
def test_a_redirect_leaves_the_credentials_with_their_server(driver, site, path):
    def guarded(then):
        def answer_login(request):
            if request.header("Authorization") != "Basic YWxpY2U6U0VDUkVU":  # alice:SECRET
                return answer(b"", "WWW-Authenticate: Basic realm=test", status="401 Unauthorized")
            return then

        return answer_login

    def secrets(server):
        return [(request.header("Authorization"), request.header("Cookie")) for request in server.requests]

    with scripted_http({"*": answer(b"there")}, address="127.0.0.2", says_it_closes=True) as other:
        site.script = {"/away": guarded(redirect(other.url("/"))), "/stay": guarded(redirect("/inner")),
                       "/inner": guarded(answer(b"here"))}
        for policy, url, expected in [
            (1, "/away", (0, b"there")),
            (1, "/stay", (0, b"here")),
            (0, "/away", (151, b"")),
        ]:
            http = driver.new("http", f"UseWinInet={path == 'wininet'}", f"FollowRedirects={policy}")
            http.config("OtherHeaders=Cookie: c=d")
            for name, value in (("User", "alice"), ("Password", "SECRET")):
                http.set(name, value)
            result = http.attempt.get(site.url(url))
            assert (result.status, http.body(), set(secrets(other))) == (*expected, {(None, None)}), (policy, url)
        assert {login for login, _ in secrets(site)} <= {None, "Basic YWxpY2U6U0VDUkVU"}


def test_a_cut_chunked_body_fails_on_the_socket_path_and_passes_unseen_through_wine(driver, site):
    """WinINet undoes the framing itself. Wine's fails no read and gives no sign of the end, as limits.md says."""
    start = head("200 OK", "Transfer-Encoding: chunked")
    for wire, error, part in [
        (start + b"5\r\nhello\r\n", "Connection was closed before all chunked data was received.", b"hello"),
        (start + b"a\r\nhel", "Connection was closed before all chunked data was received.", b"hel"),
        (start + b"zz\r\nhello\r\n0\r\n\r\n", "Illegal or missing hexadecimal sequence in chunked-encoding.", b""),
    ]:
        site.script["/"] = wire
        result = driver.new("http").attempt.get(site.url())
        assert (result.status, result.error[: len(error)]) == (164, error)
        http = driver.new("http", "UseWinInet=True")
        assert (http.attempt.get(site.url()).status, http.body()) == (0, part)


def test_a_transfer_coding_besides_chunked_is_undone_on_the_socket_path_and_refused_through_wininet(driver, site):
    text = b"version 2.0\r\n" * 20
    refused = (151, "HTTP protocol error. The response has a coding that cannot be decoded.")
    for coding, data, through_wininet in [
        ("gzip, chunked", gzip.compress(text), refused),
        ("identity, chunked", text, refused),
        ("Chunked", text, (0, "")),
    ]:
        site.script["/"] = head("200 OK", f"Transfer-Encoding: {coding}") + b"%x\r\n%s\r\n0\r\n\r\n" % (len(data), data)
        http = driver.new("http")
        http.get(site.url())
        assert http.body() == text
        assert driver.new("http", "UseWinInet=True").attempt.get(site.url())[:2] == through_wininet, coding


@pytest.mark.parametrize("path", ["socket", "wininet"])
def test_a_framing_that_others_would_read_otherwise_is_refused(driver, site, path):
    """A proxy would take the blank before a colon away and a folded line into its field, and frame the body so.
    Wine's WinINet takes the blank away too, and shows us the field without it."""
    length = (151, "HTTP protocol error. The Content-Length of the response is invalid.")
    coding = (151, "HTTP protocol error. The response has a coding that cannot be decoded.")
    for fields, body, expected, through_wininet in [
        (["Content-Length: 5", "Content-Length: 3"], b"hello", length, length),
        (["Content-Length: 3, 5"], b"hello", length, length),
        (["Content-Length: -1"], b"hello", length, length),
        (["Content-Length : 2"], b"okxx", length, length),
        (["Content-Length: 2", " 0"], b"ok" + b"x" * 18, length, length),
        (["Transfer-Encoding : chunked"], b"2\r\nok\r\n0\r\n\r\n", coding, (0, b"ok")),
        (["Transfer-Encoding: identity,", " chunked"], b"2\r\nok\r\n0\r\n\r\n", coding, coding),
        (["Content-Length: 2", " ", "X: a", "\tb"], b"ok", (0, b"ok"), (0, b"ok")),
    ]:
        site.script["/"] = head("200 OK", *fields) + body
        http = driver.new("http", f"UseWinInet={path == 'wininet'}")
        result = http.attempt.get(site.url())
        wanted = through_wininet if path == "wininet" else expected
        assert (result.status, result.error if result.status else http.body()) == wanted, fields


@pytest.mark.parametrize("path", ["socket", "wininet"])
def test_an_answer_refused_for_its_framing_leaves_no_cookie(driver, site, path):
    site.script["/next"] = answer()
    for fields, body in [
        (["Content-Length: 1, 2"], b"x"),
        (["Transfer-Encoding: br, chunked"], b"1\r\nx\r\n0\r\n\r\n"),
        (["Content-Length: 1", "Content-Encoding: br"], b"x"),
    ]:
        site.script["/"] = head("200 OK", "Set-Cookie: planted=1", *fields) + body
        http = driver.new("http", f"UseWinInet={path == 'wininet'}")
        refused = http.attempt.get(site.url()).status == 151
        http.config("UseWinInet=False")  # Only the socket path sends the list.
        http.get(site.url("/next"))
        # WinINet hands a content coding on as it came, as the socket path does without AllowHTTPCompression.
        sent = None if path == "socket" or "Content-Encoding: br" not in fields else "planted=1"
        assert (refused, site.requests[-1].header("Cookie")) == (sent is None, sent), fields
