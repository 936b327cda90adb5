"""Digest, NTLM and Negotiate against servers and proxies that check the password."""

import base64
import contextlib
import re

import pytest
from harness.logins import digest_apache, digest_guard, digest_parameters, login_squid, ntlm_apache, ntlm_samba
from harness.scripted_http import answer, kept, redirect

DIGEST, NTLM, NEGOTIATE = 1, 4, 5
THROUGH_TUNNEL = 3
ALWAYS, SAME_SCHEME = 1, 2
USERS = {"alice": "wonder land", "jörg": "sésame", 'corp\\"bob"': "builder"}
OWN, OWN_V1, SYSTEM = ["UseSystemSSPI=False"], ["UseSystemSSPI=False", "UseNTLMV2=0"], ["UseSystemSSPI=True"]
BODY = b"x" * 50000
REFUSED = (151, "HTTP protocol error. 401 Unauthorized.")


@pytest.fixture(scope="module")
def peers():
    """`peers(start, *arguments)` starts each server once for the whole file."""
    running = {}
    with contextlib.ExitStack() as stack:

        def get(start, *arguments):
            key = start, repr(arguments)
            if key not in running:
                running[key] = stack.enter_context(start(*arguments))
            return running[key]

        yield get


def log_in(http, scheme, user, password, settings=()):
    for setting in settings:
        http.config(setting)
    http.set_auth_scheme(scheme)
    http.set("User", user)
    http.set("Password", password)


def use_proxy(http, port, scheme, password, tunnel=False):
    settings = {"AuthScheme": scheme, "Server": "127.0.0.1", "Port": port, "Password": password, "User": "gate"}
    for name, value in settings.items():
        http.config(f"Proxy{name}={value}")
    if tunnel:
        http.set_proxy_ssl(THROUGH_TUNNEL)


def get_and_post(http, site):
    """Gives the name under which the server knew the user."""
    http.get(site.url("/page"))
    assert http.body() == b"welcome"
    http.set("PostData", BODY)
    http.post(site.url("/page"))
    assert (http.body(), int(http.header("X-Length"))) == (b"welcome", len(BODY))
    return http.header("X-User").decode()


def check_login(http, site, user):
    assert get_and_post(http, site) == user
    http.set("Password", "wrong")
    assert http.attempt.get(site.url("/page"))[:2] == REFUSED


# Digest.


@pytest.mark.parametrize("user", USERS)
def test_digest(http, peers, user):
    log_in(http, DIGEST, user, USERS[user])
    check_login(http, peers(digest_apache, USERS), user)


@pytest.mark.parametrize("proxy", [False, True])
@pytest.mark.parametrize("options", ["", ", qop=auth, algorithm=MD5-sess", ', qop="auth-int"'])
def test_digest_variants(http, site, options, proxy):
    challenges = [f'Digest realm="a \\"b\\"", nonce=n{options}', "Digest nonce=x, algorithm=SHA-256", "Basic realm=c"]
    site.script["*"] = digest_guard("secret", *challenges, proxy=proxy)
    if proxy:
        use_proxy(http, site.port, DIGEST, "secret")
    else:
        log_in(http, DIGEST, "alice", "secret")
    http.set("PostData", "text")
    http.post(site.url("/a?b"))
    assert http.body() == b"text"
    http.get(site.url("/"))


def test_a_reused_digest_needs_no_further_challenge_and_stays_with_its_server(http, site):
    site.script["*"] = digest_guard("secret", "Digest realm=a, nonce=n, qop=auth")
    log_in(http, DIGEST, "alice", "secret", ["ReuseDigest=1"])
    http.get(site.url("/1"))
    http.get(site.url("/2"))
    http.post(site.url("/3"))
    http.get(f"http://localhost:{site.port}/4")
    counts = [digest_parameters(request.header("Authorization")).get("nc") for request in site.requests]
    assert [count and int(count, 16) for count in counts] == [None, 1, 2, 4, None, 1]


# NTLM.


@pytest.mark.parametrize("scheme", [NTLM, NEGOTIATE])
@pytest.mark.parametrize("settings", [OWN, SYSTEM])
def test_ntlm(http, peers, scheme, settings):
    log_in(http, scheme, "CORP\\alice", USERS["alice"], settings)
    check_login(http, peers(ntlm_apache, USERS), "CORP\\alice")


@pytest.mark.parametrize(
    "settings, session_security, encoding",
    [(OWN, True, "cp1252"), (OWN_V1, True, "cp1252"), (OWN_V1, False, "cp1252")]
    + [(SYSTEM, True, "utf-8"), (SYSTEM, True, "cp1252")],
)
def test_ntlm_versions_with_a_login_that_is_not_ascii(http, peers, settings, session_security, encoding):
    log_in(http, NTLM, "CORP\\jörg".encode(encoding), USERS["jörg"].encode(encoding), settings)
    check_login(http, peers(ntlm_samba, "jörg", USERS["jörg"], session_security), "CORP\\jörg")


@pytest.mark.parametrize("own_tls", [False, True])
def test_ntlm_with_extended_protection_over_tls(http, pki, own_tls):
    """Schannel is asked for its channel bindings, though Wine's NTLM makes no use of them. Our own TLS has none."""
    log_in(http, NTLM, "CORP\\alice", "secret", [*SYSTEM, "ExtendedProtection=True", f"UseInternalSecurityAPI={own_tls}"])
    http.answer_certificates(1)
    with ntlm_samba("alice", "secret", tls=pki.server.context()) as site:
        check_login(http, site, "CORP\\alice")


@pytest.mark.parametrize("scheme", [NTLM, NEGOTIATE])
def test_a_redirect_cannot_call_up_a_login_that_was_not_meant_for_it(driver, site, scheme):
    challenge = base64.b64encode(b"NTLMSSP\0\2" + bytes(11) + b"\1\2\0\0" + bytes(8)).decode()
    offers = [f"WWW-Authenticate: {name} {challenge}" for name in ("NTLM", "Negotiate")]
    site.script["/trap"] = kept(answer(b"", *offers, status="401 Unauthorized"))
    # Each redirect says that it closes, or a busy machine could send the next request down the closing connection.
    site.script["/hop"] = redirect("/trap", "Connection: close")
    elsewhere = f"localhost:{site.port}"
    for user, policy, location, logs_in in [
        ("alice", ALWAYS, "/trap", True),
        ("", SAME_SCHEME, "/trap", True),
        ("alice", SAME_SCHEME, "/hop", False),  # It drops the login, and the logged-on user must not step in.
        ("alice", ALWAYS, f"http://{elsewhere}/trap", False),
        ("", ALWAYS, f"http://{elsewhere}/hop", False),
        ("", ALWAYS, f"http://alice@{elsewhere}/trap", False),  # Windows might supply the password.
        ("", ALWAYS, f"http://bob:builder@{elsewhere}/hop", True),
    ]:
        site.script["/"] = redirect(location, "Connection: close")
        site.requests.clear()
        http = driver.new("http", f"FollowRedirects={policy}")
        log_in(http, scheme, user, user and "secret", OWN)
        assert http.attempt.get(site.url("/"))[:2] == REFUSED
        tokens = [request.header("Authorization") for request in site.requests if request.target == "/trap"]
        assert all(tokens[:2]) if logs_in else tokens == [None], (user, policy, location)
        assert http.attempt.get(site.url("/trap"))[:2] == REFUSED and site.requests[-1].header("Authorization")


def test_the_target_of_a_token(driver, site):
    cases = [(NTLM, "a/b", "127.0.0.1"), (NEGOTIATE, "", "HTTP/127.0.0.1"), (NEGOTIATE, "a/b", "a/b")]
    for scheme, name, target in cases:
        http = driver.new("http", "LogLevel=2", f"KerberosSPN={name}")
        log_in(http, scheme, "alice", "secret", OWN)
        http.set_url(site.url())
        assert any(f'server="{target}"'.encode() in event.values[1] for event in http.events("log"))


@pytest.mark.parametrize(
    "scheme, challenge, status, text",
    [
        (DIGEST, "Digest nonce=n, algorithm=SHA-256", 151, "Digest authentication error: unknown algorithm value."),
        (NTLM, "NTLM AAAA", -1, "Could not process server's NTLM authentication token: invalid signature."),
    ],
)
def test_a_challenge_that_cannot_be_answered(http, site, scheme, challenge, status, text):
    site.script["/"] = kept(answer(b"", f"WWW-Authenticate: {challenge}", status="401 Log in"))
    log_in(http, scheme, "alice", "secret", OWN)
    assert http.attempt.get(site.url())[:2] == (status, text)
    assert len(site.requests) == 1


# Proxies. The server always wants a login too, of the same kind and under another account.


@pytest.mark.parametrize(
    "scheme, settings, tunnel",
    [(DIGEST, [], False), (NTLM, OWN, False), (NTLM, SYSTEM, False)]
    + [(DIGEST, [], True), (NTLM, OWN, True), (NTLM, SYSTEM, True), (NEGOTIATE, OWN, True), (NEGOTIATE, SYSTEM, True)],
)
def test_proxy_and_server_each_get_their_own_login(driver, peers, scheme, settings, tunnel):
    proxy = peers(login_squid, "gate", "let-me-out")
    site = peers(digest_apache, USERS) if scheme == DIGEST else peers(ntlm_apache, USERS)
    user = "alice" if scheme == DIGEST else "CORP\\alice"

    def client(proxy_password):
        http = driver.new("http", *settings, "LogLevel=3", "RecordToString=on")
        log_in(http, scheme, user, "wonder land")
        use_proxy(http, proxy, scheme, proxy_password, tunnel)
        return http

    http = client("let-me-out")
    assert get_and_post(http, site) == user
    check_log(http)
    assert client("wrong").attempt.get(site.url("/page")).status == (118 if tunnel else 157)


def check_log(http):
    """It holds no password, and nothing of what was sent to prove one."""
    log = re.sub(r"[\r\n]", "", b"".join(event.values[1] for event in http.events("log")).decode("latin-1"))
    sent = http.config("RecordToString")
    secrets = re.findall(r'response=\\"(\w+)', sent)
    for token in re.findall(r"TlRMTVNTUAADAAAA[\w+/=]+", sent):
        message = base64.b64decode(token)
        response = message[int.from_bytes(message[24:28], "little") :][:16]
        secrets += [token[:32], response.hex()]
    assert secrets and "******" in log
    assert [secret for secret in ("wonder land", "let-me-out", *secrets) if secret in log] == []
