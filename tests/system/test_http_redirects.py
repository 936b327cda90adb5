"""Which redirects the HTTP component follows, with which method, and what it tells the next server."""

import pytest
from harness.scripted_http import answer, chunked, head, kept, redirect, scripted_http


@pytest.fixture
def other():
    with scripted_http({"*": answer()}, address="127.0.0.2", says_it_closes=True) as server:
        yield server


def test_status_action_and_policy_decide_the_next_request(driver, site):
    site.script["/next"] = answer()
    for action, status, settings, expected in [
        ("get", 301, ["FollowRedirects=0"], None),
        ("get", 308, [], ("GET", b"")),
        ("get", 304, [], None),
        ("get", 305, [], None),
        ("head", 302, [], ("HEAD", b"")),
        ("post", 301, [], ("POST", b"data")),
        ("post", 302, [], ("POST", b"data")),
        ("post", 302, ["GetOn302Redirect=1"], ("GET", b"")),
        ("patch", 303, [], ("GET", b"")),
        ("put", 307, [], None),
        ("put", 307, ["FollowRedirects=1"], ("PUT", b"data")),
        ("get", 302, ["FollowRedirects=3"], None),
    ]:
        site.requests.clear()
        site.script["/"] = redirect("next", status=f"{status} Go")
        http = driver.new("http", "FollowRedirects=2", *settings)
        http.set("PostData", "data")
        http.set("HTTPMethod", action.upper())
        result = getattr(http.attempt, action)(site.url())
        followed = [(request.method, request.body) for request in site.requests[1:]]
        wanted = ((0, ""), [expected]) if expected else ((151, f"HTTP protocol error. {status} Go."), [])
        assert (result[:2], followed) == wanted, (action, status, settings)


def test_the_handler_has_the_last_word(driver, site):
    site.script = {"/": redirect("/next"), "/next": answer(), "/secure": redirect("https://127.0.0.1:1/")}
    for policy, path, verdict, proposal, status in [
        (1, "/", 0, b"1", 151),
        (3, "/", 1, b"0", 0),
        (2, "/secure", -1, b"0", 151),
    ]:
        http = driver.new("http", f"FollowRedirects={policy}")
        http.answer_redirects(verdict)
        assert http.attempt.get(site.url(path)).status == status
        assert [event.values[1] for event in http.events("redirect")] == [proposal]


def test_redirects_that_lead_nowhere_end(http, site):
    site.script = {"/a": redirect("/b"), "/b": redirect("/a"), "/same": redirect("/same"), "/blank": redirect("")}
    http.config("FollowRedirects=1")
    assert http.attempt.get(site.url("/a"))[:2] == (310, "There were too many redirects.")
    assert len(site.requests) == 21
    identical = "Attempting to redirect to identical URL.  Aborting connection."
    assert http.attempt.get(site.url("/same"))[:2] == (151, identical)
    assert "'redirectlocation' was not found" in http.attempt.get(site.url("/blank")).error

    site.requests.clear()
    http.config("AllowIdenticalRedirectURL=1")
    http.config("MaxRedirectAttempts=3")
    assert (http.attempt.get(site.url("/same")).status, len(site.requests)) == (310, 4)


def test_the_body_of_a_redirect_is_neither_awaited_nor_reported(http, site):
    site.script = {
        "/": kept(chunked([b"page"], "Location: /endless", status="302 Found")),
        "/endless": kept(head("302 Found", "Location: /a b\rX:y", "Content-Length: 999") + b"page"),
        "/a%20b%20X:y": answer(b"end"),  # A CR in a field is a blank.
    }
    http.config("FollowRedirects=1")
    http.config("KeepAlive=1")
    http.get(site.url())
    assert [event.name for event in http.events("start", "transfer", "end", "error")] == ["start", "transfer", "end"]
    assert (http.body(), [request.connection for request in site.requests]) == (b"end", [1, 1, 2])


@pytest.mark.parametrize("own_value", [False, True])
def test_another_server_sees_no_credential_or_cookie(http, site, other, own_value):
    def secrets(request):
        return [line for line in request.lines if line.lower().startswith(("authorization", "cookie", " folded"))]

    site.script = {
        "/": redirect("/same", "Set-Cookie: own=1", "Set-Cookie: planted=2; Domain=127.0.0.2"),
        "/same": redirect(other.url("/first")),
    }
    other.script["/first"] = redirect(other.url("/second", user="bob:pw"))
    http.config("FollowRedirects=1")
    http.config("OtherHeaders=cookie: mine=3\r\n folded\r\nX-Kept: 1\r\nAUTHORIZATION: extra")
    if own_value:
        http.config("Authorization=Bearer t")
    login = "Authorization: Bearer t" if own_value else "Authorization: Basic YW5uOnB3"
    extras = ["cookie: mine=3", " folded", "AUTHORIZATION: extra"]

    http.get(site.url(user="ann:pw"))
    assert [secrets(request) for request in site.requests] == [[login, *extras], [login, "Cookie: own=1", *extras]]
    from_location = [] if own_value else ["Authorization: Basic Ym9iOnB3"]
    assert [secrets(request) for request in other.requests] == [[], from_location]
    assert other.requests[0].header("X-Kept") == "1"

    http.get(site.url(user="ann:pw"))
    assert secrets(site.requests[2]) == [login, *extras]


def test_a_plain_answer_cannot_overwrite_a_secure_cookie(http, site, pki):
    with scripted_http({"/back": answer()}, tls=pki.server.context()) as secure:
        secure.script["/"] = redirect(site.url("/"), "Set-Cookie: sid=good; Secure")
        site.script["/"] = redirect(secure.url("/back"), "Set-Cookie: sid=planted", "Set-Cookie: mark=1")
        http.config("FollowRedirects=1")
        http.get(secure.url())
    assert site.requests[0].header("Cookie") is None
    assert [request.header("Cookie") for request in secure.requests] == [None, "sid=good; mark=1"]


def test_the_login_of_a_url_stays_with_its_server_but_the_callers_goes_anywhere(http, site, other):
    def login_sent(server, user=None):
        http.get(server.url(user=user))
        return server.requests[-1].header("Authorization")

    site.script["/"] = answer()
    assert login_sent(site, "ann:pw") == login_sent(site) == "Basic YW5uOnB3"
    assert (login_sent(other), login_sent(site)) == (None, None)

    login_sent(site, "ann:pw")
    http.set("User", "bob")
    assert login_sent(other) == login_sent(site) == "Basic Ym9iOnB3"


@pytest.mark.parametrize("keep", [False, True])
def test_cookies_are_dropped_when_the_caller_turns_to_another_server(http, site, other, keep):
    site.script["/"] = answer(b"", "Set-Cookie: a=1")
    http.config(f"DontClearCookiesOnUrlChange={keep}")
    for server in (site, site, other, site):
        http.get(server.url())
    assert [request.header("Cookie") for request in site.requests] == [None, "a=1", "a=1" if keep else None]
    assert other.requests[0].header("Cookie") is None


@pytest.mark.parametrize("path", ["socket", "wininet"])
def test_a_redirect_goes_only_where_its_one_whole_location_says(driver, site, other, path):
    site.says_it_closes = True  # WinINet keeps connections from one client for the next.
    site.script.update({"/next": answer(b"next"), "/ne%20xt": answer(b"folded")})
    disagree = (151, "HTTP protocol error. The response has Location headers that disagree.")
    for fields, expected in [
        (["Location: /next", "Location: /next "], (0, b"next")),
        (["Location: /next", f"Location: {other.url('/')}"], disagree),
        ([f"Location: {other.url('/')}", "Location: /next"], disagree),
        # Wine's WinINet drops the folded line unseen.
        (["Location: /ne", " xt"], (0, b"next" if path == "wininet" else b"folded")),
        (["Location: /ne", "Location: /ne", " xt"], (0, b"next") if path == "wininet" else disagree),
    ]:
        site.script["/"] = answer(b"", *fields, status="302 Found")
        site.script["/ne"] = redirect("/next")
        other.requests.clear()
        http = driver.new("http", "FollowRedirects=1", f"UseWinInet={path == 'wininet'}")
        result = http.attempt.get(site.url())
        assert ((result.status, result.error if result.status else http.body()), other.requests) == (expected, [])
