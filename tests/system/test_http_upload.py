"""Request bodies of the HTTP component: from memory, a file or a stream, and with a server that answers early."""

import gzip
import random

import pytest
from harness.programs import windows_path
from harness.scripted_http import answer, head, kept, redirect, stalls_after
from harness.servers import wait_until
from harness.web import nginx

BULK = random.Random(1).randbytes(5 << 19).hex().encode()
NTLM, PUT = 4, 5
SOURCES = ["memory", "file", "stream", "stream without a size"]
FORMS = {"plain": [], "chunked": ["UseChunkedEncoding=1", "ChunkSize=100"], "gzip": ["CompressHTTPRequest=1"]}


@pytest.fixture(scope="module")
def store():
    with nginx(locations="location /small { client_max_body_size 1k; }") as server:
        yield server


@pytest.fixture
def supply(http, tmp_path):
    def supply(source, contents):
        if source == "memory":
            http.set("PostData", contents)
        elif source == "file":
            (tmp_path / "body").write_bytes(contents)
            http.attach_file(windows_path(tmp_path / "body"))
        else:
            http.upload_stream(contents, len(contents) if source == "stream" else 0)

    return supply


@pytest.mark.parametrize("source", SOURCES)
@pytest.mark.parametrize("form", FORMS)
def test_a_large_body_arrives_identical(http, store, supply, source, form):
    # Wine takes ten seconds for 5 MB in chunks of 100 bytes, so only the body from memory is that long.
    contents = BULK[:100_001] if (source, form) == ("stream without a size", "chunked") else BULK
    http.drop_sink()
    supply(source, contents)
    for setting in FORMS[form]:
        http.config(setting)
    http.put(store.url("/body"))
    stored = (store.root / "body").read_bytes()
    assert (gzip.decompress(stored) if form == "gzip" else stored) == contents
    assert http.upload_closes() == (b"1" if "stream" in source else b"0")


def test_the_framing_matches_the_body(http, site, supply):
    site.script["/"] = answer()

    def post():
        http.post(site.url())
        return site.requests[-1]

    assert post().header("Content-Length") == "0"
    http.config("UseChunkedEncoding=1")
    supply("file", b"")
    assert (post().header("Content-Length"), post().chunk_sizes) == (None, [])

    supply("memory", BULK[:40_000])
    supply("file", b"tail")
    http.forget_events()
    assert (post().chunk_sizes, site.requests[-1].body) == ([16384, 16384, 7232, 4], BULK[:40_000] + b"tail")
    progress = [[int(value) for value in event.values[1:3]] for event in http.events("transfer")]
    assert progress == [[16384, 41], [32768, 82], [40000, 99], [40004, 99]]

    http.config("CompressHTTPRequest=1")
    assert (post().header("Content-Encoding"), gzip.decompress(post().body)) == ("gzip", BULK[:40_000] + b"tail")


def test_a_body_that_cannot_be_read_is_never_completed(http, store, tmp_path):
    http.config("KeepAlive=1")
    http.attach_file(windows_path(tmp_path / "missing"))
    assert http.attempt.put(store.url("/broken"))[:2] == (302, "Can't open AttachedFile.")
    for setting in ("UseChunkedEncoding=0", "UseChunkedEncoding=1", "CompressHTTPRequest=1"):
        http.config(setting)
        http.upload_stream(BULK[:40_000], 40_001)
        assert (http.attempt.put(store.url("/broken")).status, http.has_socket()) == (10, b"0")
    assert not (store.root / "broken").exists()


@pytest.mark.parametrize("source", ["memory", "file"])
def test_an_early_refusal_ends_the_upload_and_the_connection(http, store, site, supply, source):
    supply(source, BULK * 4)
    http.config("KeepAlive=1")
    http.config("OutBufferSize=16384")
    refusal = answer(b"page", status="413 Request Entity Too Large")
    site.script = {"/listens": stalls_after(refusal), "/hangs-up": lambda request: refusal}
    for url in (store.url("/small"), site.url("/listens"), site.url("/hangs-up")):
        http.forget_events()
        assert http.attempt.put(url)[:2] == (151, "HTTP protocol error. 413 Request Entity Too Large."), url
        sent = max(int(event.values[1]) for event in http.events("transfer"))
        assert sent < len(BULK) * 4 and http.has_socket() == b"0"


@pytest.mark.parametrize("keep", [True, False])
@pytest.mark.parametrize("early, late", [(head("100 Continue"), answer(b"done")), (answer(b"done"), b"")])
def test_other_early_answers_let_the_upload_finish(http, site, keep, early, late):
    def answers_first(request):
        request.send(early)
        return kept(late)(request)

    site.script["/"] = answers_first
    http.config(f"KeepAlive={keep}")
    http.set("PostData", BULK)
    http.put(site.url())
    assert (http.body(), http.has_socket()) == (b"done", b"%d" % keep)
    assert wait_until(lambda: site.requests[0].body, "the body") == BULK


def test_a_body_held_back_for_a_login_follows_when_none_is_asked_for(http, site):
    site.script["/"] = lambda request: kept(answer(b"of " + request.header("Content-Length").encode()))(request)
    http.set("PostData", "data")
    http.download_stream()
    http.set_url(site.url())
    http.set_auth_scheme(NTLM)
    http.do_action(PUT)
    assert ([request.body for request in site.requests], http.downloaded()) == ([b"", b"data"], [b"of 4", b"1"])


def test_an_early_redirect_sends_the_whole_body_once_more(http, site, supply):
    site.script = {"/": stalls_after(redirect("/next")), "/next": answer()}
    supply("file", BULK)
    http.config("FollowRedirects=1")
    http.put(site.url())
    assert [request.body for request in site.requests] == [b"", BULK]


def test_a_used_stream_is_not_sent_again(http, site, supply):
    site.script = {"/307": redirect("/next", status="307 Again"), "/303": redirect("/next", status="303")}
    site.script["/next"] = answer()
    http.config("FollowRedirects=1")
    supply("stream", b"data")
    assert http.attempt.post(site.url("/307"))[:2] == (151, "HTTP protocol error. 307 Again.")
    supply("stream", b"data")
    http.post(site.url("/303"))
    assert ([request.method for request in site.requests], http.upload_closes()) == (["POST", "POST", "GET"], b"1")


def test_an_interrupt_ends_an_upload(http, store):
    http.set("PostData", BULK)
    http.on("transfer", "interrupt")
    assert http.attempt.put(store.url("/interrupted"))[:2] == (301, "Interrupted.")
    assert len(http.events("transfer")) == 1 and not (store.root / "interrupted").exists()
