"""The Download command in a real installer, against nginx, Apache and a server that answers badly."""

import gzip

from harness.installer import Matches
from harness.scripted_http import answer, chunked, head, redirect, scripted_http
from harness.servers import free_port
from harness.web import apache, nginx

TEXT = b"version 2.0\r\n" * 20
BASIC = '<Location />\nAuthType Basic\nAuthName test\nAuthUserFile users\nRequire valid-user\n</Location>'


def succeeds(url, text):
    return ("Download", [url], ["OK", text])


def fails(url, message):
    return ("Download", [url], ["error", message])


def endless_head(request):
    request.send(b"HTTP/1.1 200 OK\r\n")
    while True:
        request.send(b"More: yes\r\n" * 1000)


def test_download_gives_the_body_or_the_reason(installer):
    with (
        nginx(locations="location = /moved { return 301 /gzip/text; }") as site,
        apache(BASIC, modules=["auth_basic"], users={"ann": "s3:cret"}) as guarded,
        scripted_http() as script,
    ):
        files = {"text": TEXT, "empty": b"", "long": b"0123456789" * 500, "zero": b"0123456789\0rest"}
        for name, contents in files.items():
            (site.root / name).write_bytes(contents)
        (guarded.root / "text").write_bytes(TEXT)
        script.script = {
            "/chunked": chunked([TEXT[:12], TEXT[12:]]),
            "/until-close": head("200 OK") + TEXT,
            "/gzip": answer(gzip.compress(TEXT), "Content-Encoding: gzip"),
            "/away": redirect("dir/further?to=http://h/"),
            "/dir/further?to=http://h/": redirect(site.url("/moved"), status="307 Temporary Redirect"),
            "/cut": answer(TEXT)[:-1],
            "/silent": b"",
            "/endless-head": endless_head,
            "/blank-before-colon": head("200 OK", "Transfer-Encoding : chunked") + b"4\r\nmine\r\n0\r\n\r\n",
            **{f"/hop{n}": redirect(f"/hop{n + 1}") for n in range(21)},
            "/hop21": answer(TEXT),
            "/itself": redirect("/itself"),
        }
        installer.check([
            succeeds(site.url("/text"), TEXT),
            succeeds(site.url("/gzip/text", host="localhost"), TEXT),
            succeeds(site.url("/empty"), ""),
            succeeds(site.url("/long"), files["long"][:1023]),
            succeeds(site.url("/zero"), "0123456789"),
            *[succeeds(script.url(path), TEXT) for path in ("/chunked", "/until-close", "/gzip", "/away", "/hop1")],
            fails(script.url("/hop0"), "There were too many redirects."),
            fails(script.url("/itself"), "Attempting to redirect to identical URL.  Aborting connection."),
            succeeds(guarded.url("/text", host="ann:s3:cret@127.0.0.1"), TEXT),
            fails(guarded.url("/text", host="ann:wrong@127.0.0.1"), "HTTP protocol error. 401 Unauthorized."),
            fails(site.url("/missing"), "HTTP protocol error. 404 Not Found."),
            fails(f"http://127.0.0.1:{free_port()}/", "[10061] Connection refused"),
            fails("http://no..such..host/", Matches(r"\[1100\d\] .+")),
            fails("", "No server specified in URL"),
            fails("ftp://127.0.0.1/", "Specified URLScheme (ftp) is invalid."),
            fails(f"127.0.0.1:{script.port}/chunked", "Specified URLScheme (127.0.0.1) is invalid."),
            fails(script.url("/cut"), Matches("Connection was closed before all data was received.*")),
            fails(script.url("/silent"), "Connection closed."),
            fails(script.url("/endless-head"), "HTTP protocol error. The response headers are too large."),
            fails(script.url("/blank-before-colon"),
                  "HTTP protocol error. The response has a coding that cannot be decoded."),
        ])
        asked = script.requests[0]
        assert (asked.method, asked.version, asked.header("Accept-Encoding")) == ("GET", "HTTP/1.1", "gzip, deflate")
        assert asked.header("User-Agent") == "Netvane HTTP Component - https://example.com/"


def test_a_url_that_may_have_been_cut_is_not_fetched(installer):
    # One that fills its argument may be the start of a longer one, which names another resource.
    with scripted_http() as script:
        urls = [script.url("/text?").ljust(length, "x") for length in (1022, 1023)]
        script.script = {url[url.index("/text"):]: answer(TEXT) for url in urls}
        installer.check([
            succeeds(urls[0], TEXT),
            fails(urls[1], "The URL may have been cut: it fills the whole argument."),
        ])
        assert len(script.requests) == 1
