"""Kerberos against a real KDC, a scripted one, the machine's GSS-API library, Apache and Squid."""

import base64
import os
import socket
import threading
import time

import pytest
from harness.driver import Driver
from harness.kerberos import ENC_TYPES, REALM, GssPeer, ScriptedKdc, framed, kdc
from harness.logins import kerberos_apache, kerberos_squid
from harness.programs import windows_path, windows_program
from harness.scripted_http import answer, redirect
from harness.servers import LOOPBACK, free_port

PASSWORD = "correct h\u00f6rse"
SERVICE = "HTTP/web.test"
ALICE = f"alice@{REALM}"
NEGOTIATE, THROUGH_TUNNEL = 5, 3
FLOOD_SECONDS = 20  # Far longer than any wait of a second takes, even on a busy machine.
ROADS = pytest.mark.parametrize("road", ["UseTCP=false", "UseTCP=true"])


@pytest.fixture(scope="module")
def realm():
    with kdc() as realm, pytest.MonkeyPatch.context() as patch:
        realm.add("alice", PASSWORD)
        realm.add("bob/admin", PASSWORD, preauth=False)
        realm.add(SERVICE, preauth=False)
        realm.add("HTTP/localhost", preauth=False)
        realm.service_keytab = realm.keytab("service", SERVICE, "HTTP/localhost")
        for name, value in (realm.env | {"KRB5_KTNAME": str(realm.service_keytab)}).items():
            patch.setenv(name, value)
        yield realm


@pytest.fixture
def scripted(realm):
    with ScriptedKdc(realm).running() as scripted:
        yield scripted


def new_client(driver, port, *settings, user=ALICE, password=PASSWORD):
    client = driver.new("kerberos", "CodePage=65001", *settings)
    client.set_kdc(LOOPBACK, port)
    client.set_login(user, password, SERVICE)
    client.set_timeout(20)
    return client


def who_is(client):
    """Authenticates, and gives the name that the service sees."""
    client.authenticate()
    return GssPeer().accept(client.token())


def failure(client):
    return tuple(client.attempt.authenticate()[:2])


def log_of(client):
    return [event.values[1].decode() for event in client.events("log")]


# Tickets.


@pytest.mark.parametrize("number", ENC_TYPES)
def test_a_password_gives_a_token_with_every_type(driver, realm, number):
    for user in (ALICE, f"bob/admin@{REALM}"):
        client = new_client(driver, realm.port, f"EncryptionTypes={ENC_TYPES[number]}", user=user)
        assert who_is(client) == user
        assert client.session_key()[0] == b"%d" % number


@ROADS
def test_failures_are_named_and_leave_the_client_usable(driver, realm, road):
    client = new_client(driver, realm.port, road, "IncludePAC=true", password="wrong")
    text = "Received KRB-ERROR response. Error Code: 0x18 (KDC_ERR_PREAUTH_FAILED). "
    assert failure(client) == (952, text + "Pre-authentication information was invalid.")
    client.set_login(ALICE, PASSWORD, "HTTP/unknown.test")
    assert "0x7 (KDC_ERR_S_PRINCIPAL_UNKNOWN)" in failure(client)[1]
    client.set_login("alice", PASSWORD, SERVICE)
    assert failure(client) == (951, "Invalid username.")
    client.set_login(f"{REALM}/alice", PASSWORD, SERVICE)
    client.set_kdc("", realm.port)
    assert failure(client) == (202, "Invalid KDC host")
    client.set_kdc(LOOPBACK, 0)
    assert failure(client)[0] == 116
    client.set_kdc(LOOPBACK, realm.port)
    assert [who_is(client) for _ in range(3)] == [ALICE] * 3


def test_a_keytab_gives_the_users_newest_key(driver, realm):
    realm.add("carol")
    for principals in (["alice"], ["carol"], [SERVICE]):
        keytab = realm.keytab("several", *principals)
    realm.admin("cpw", "-randkey", "carol")
    realm.keytab("several", "carol")
    realm.admin("ktremove", "-k", keytab, "alice", "all")

    client = new_client(driver, realm.port, f"KeytabFile={windows_path(keytab)}", user=f"carol@{REALM}", password="")
    for name in ENC_TYPES.values():
        client.config(f"EncryptionTypes={name}")
        assert who_is(client) == f"carol@{REALM}"
    assert "Using Keytab file (version: 2, entries count: 15)" in log_of(client)

    client.config("KeytabFile=")
    client.set_login(ALICE, PASSWORD, SERVICE)
    assert who_is(client) == ALICE


def test_cached_tickets_stand_in_for_the_password(driver, realm, scripted, tmp_path):
    (folder := tmp_path / "caches").mkdir()
    realm.kinit("alice", PASSWORD, f"FILE:{tmp_path}/cache")
    realm.kinit("alice", PASSWORD, f"DIR::{folder}/tkt1")
    realm.kinit("bob/admin", PASSWORD, f"DIR::{folder}/tkt2")
    realm.run("kswitch", "-c", f"DIR::{folder}/tkt2")

    for cache, user, expected in [
        (windows_path(tmp_path / "cache"), "", ALICE),
        ("DIR:" + windows_path(folder), ALICE, ALICE),
        ("DIR:" + windows_path(folder), "", f"bob/admin@{REALM}"),
    ]:
        client = new_client(driver, scripted.port, f"CredentialsCacheFile={cache}", user=user, password="")
        assert who_is(client) == expected
    assert [request[0] for request in scripted.requests] == [0x6C] * 3
    client.set_login(f"nobody@{REALM}", "", SERVICE)
    assert failure(client) == (954, "Unsupported encryption type.")


def test_the_configuration_file_names_the_realm_and_the_kdc(driver, realm):
    client = driver.new("kerberos", "CodePage=65001", f"Krb5Config={windows_path(realm.config)}", "EncodeAuthToken=1")
    client.set_login("alice", PASSWORD, SERVICE)
    client.authenticate()
    assert GssPeer().accept(base64.b64decode(client.token(), validate=True)) == ALICE


def test_settings(driver):
    client = driver.new("kerberos")
    refusal = client.attempt.config("EncryptionTypes=rc4-hmac, des-cbc-md5")
    assert refusal[:2] == (954, "Invalid encryption type:  des-cbc-md5")
    assert client.config("EncryptionTypes") == "rc4-hmac"
    assert client.attempt.config("KeytabFile=Z:\\no such file")[:2] == (3, "Invalid keytab file")
    assert client.attempt.config("TimeToLive=1").status == -1
    client.config("IncludePAC=1")
    client.reset()
    answers = [client.config(keyword) for keyword in ("EncryptionTypes", "IncludePAC", "KeytabFile")]
    assert answers == ["des-cbc-md5,rc4-hmac,aes128-cts-hmac-sha1-96", "False", "Z:\\no such file"]
    assert (client.kdc_port(), client.get_timeout()) == (b"88", b"60")
    client.open_udp()
    assert client.attempt.config("UseTCP=false")[:2] == (202, "TCP cannot be enabled. UDP is already in use.")


def test_the_log_tells_the_steps_and_no_secret(driver, realm):
    keytab = realm.keytab("alice", "alice")
    client = new_client(driver, realm.port)
    client.on("log", "authenticate")
    client.authenticate()
    assert {event.values[1] for event in client.events("reaction")} == {b"950"}
    assert log_of(client) == [
        "Transport Protocol: UDP",
        "Starting authentication",
        f"Authentication Info:\r\n\tKDC: {LOOPBACK}:{realm.port}\r\n\tSPN: {SERVICE}\r\n\tUser: alice",
        "Sent KRB_AS_REQ",
        "Received KRB_ERROR",
        "Error: KDC_ERR_PREAUTH_REQUIRED : Additional preauthentication required",
        "Sent KRB_AS_REQ",
        "Received KRB_AS_REP",
        "Decrypting Encrypted AS Reply Part",
        "Parsing Decrypted AS Reply Part",
        "Sent KRB_TGS_REQ",
        "Received KRB_TGS_REP",
        "Decrypting Encrypted TGS Reply Part",
        "Parsing Decrypted TGS Reply Part",
        "Authentication complete",
    ]

    client.off("log")
    client.config("LogLevel=3")
    client.authenticate()
    log = "".join("".join(log_of(client)).lower().split())
    assert "currentencryptiontypeisrc4-hmac(23)." in log and "cipher:" in log
    listing = realm.run("klist", "-k", "-K", keytab, text=True).stdout
    keys = [bytes.fromhex(line.split("(0x")[1].rstrip(")")) for line in listing.splitlines() if "(0x" in line]
    for secret in [*keys, client.session_key()[1], PASSWORD.encode(), PASSWORD.encode("utf-16-le")]:
        assert secret[:6].hex() not in log and secret[-6:].hex() not in log
    assert len(keys) == len(ENC_TYPES) and "correct" not in log


# A KDC that misbehaves.


@ROADS
def test_a_kdc_cannot_hold_the_client_or_replay_a_reply(driver, scripted, road):
    client = new_client(driver, scripted.port, road)
    client.authenticate()
    preauth_required, old_reply = map(scripted.ask, scripted.requests[:2])

    for reply, status, text, requests in [(preauth_required, 952, "0x19", 2), (old_reply, 1, "Error response", 1)]:
        scripted.requests.clear()
        scripted.script = lambda request, peer: peer.reply(reply)
        result = failure(client)
        assert (result[0], text in result[1], len(scripted.requests)) == (status, True, requests)

    scripted.script = lambda request, peer: None
    client.set_timeout(1)
    assert failure(client) == (301, "Timeout.")
    client.set_timeout(20)
    scripted.script = scripted.relay
    assert who_is(client) == ALICE


@ROADS
def test_an_interrupt_ends_the_wait(driver, scripted, road):
    client = new_client(driver, scripted.port, road, "MaxAuthRetryCount=1")
    scripted.script = lambda request, peer: None
    client.interrupt_after(300)
    assert failure(client) == (301, "Interrupted.")
    scripted.script = scripted.relay
    assert who_is(client) == ALICE


def test_a_datagram_from_elsewhere_is_ignored(driver, scripted):
    def script(request, peer):
        with socket.socket(type=socket.SOCK_DGRAM) as stranger:
            stranger.sendto(b"garbage", peer.client_address)
        scripted.relay(request, peer)

    scripted.script = script
    client = new_client(driver, scripted.port)
    assert who_is(client) == ALICE

    def chatter(request, peer):
        with socket.socket(type=socket.SOCK_DGRAM) as stranger:
            while not timed_out.wait(0.1) and time.monotonic() < end:
                stranger.sendto(b"garbage", peer.client_address)

    scripted.script, timed_out, end = chatter, threading.Event(), time.monotonic() + 10
    client.set_timeout(1)
    assert failure(client) == (301, "Timeout.") and time.monotonic() < end
    timed_out.set()


def test_a_flood_from_elsewhere_cannot_stretch_the_wait(driver, scripted):
    # Were a stranger's datagrams to renew the wait, it would last as long as they come. They come for far longer than
    # the wait, so it must end, by its own clock, while they are still coming.
    stop, ended = threading.Event(), threading.Event()
    sent = []

    def flood(request, peer):
        def send():
            give_up = time.monotonic() + FLOOD_SECONDS
            with socket.socket(type=socket.SOCK_DGRAM) as stranger:
                while not stop.is_set() and time.monotonic() < give_up:
                    for _ in range(100):
                        stranger.sendto(b"garbage", peer.client_address)
                    sent.append(100)
            ended.set()

        threading.Thread(target=send, daemon=True).start()

    client = new_client(driver, scripted.port, "MaxAuthRetryCount=0")
    client.set_timeout(1)
    scripted.script = flood
    try:
        assert failure(client) == (301, "Timeout.")
        assert (bool(sent), ended.is_set()) == (True, False)
    finally:
        stop.set()


def test_retries_give_the_first_status_and_the_last_text(driver, scripted):
    client = new_client(driver, scripted.port, "MaxAuthRetryCount=2", user=f"nobody@{REALM}")
    scripted.script = lambda request, peer: peer.reply(b"?" if len(scripted.requests) == 1 else scripted.ask(request))
    status, text = failure(client)
    assert (status, "0x6" in text, len(scripted.requests)) == (1, True, 3)
    scripted.requests.clear()
    client.set_login(ALICE, PASSWORD, SERVICE)
    assert who_is(client) == ALICE


def test_a_connection_is_kept_while_it_lasts_and_the_kdc_is_the_same(driver, realm, scripted):
    def in_pieces(request, peer):
        frame = framed(scripted.ask(request))
        for piece in (frame[:3], frame[3:-2], frame[-2:]):
            peer.send(piece)
            time.sleep(0.02)

    scripted.script = in_pieces
    client = new_client(driver, scripted.port, "UseTCP=true")
    assert [who_is(client), who_is(client), scripted.connections] == [ALICE, ALICE, 1]

    def cut_the_first_reply(request, peer):
        scripted.script = scripted.relay
        peer.send(framed(scripted.ask(request))[:20])
        peer.close()

    scripted.script = cut_the_first_reply
    assert [who_is(client), scripted.connections] == [ALICE, 2]

    scripted.requests.clear()
    client.set_kdc(LOOPBACK, realm.port)
    assert [who_is(client), scripted.requests] == [ALICE, []]


def test_a_broken_connection_ends_the_authentication(driver, scripted):
    client = new_client(driver, free_port(), "UseTCP=true")
    status, text = failure(client)
    assert (status, "refused" in text) == (10061, True)
    client.set_kdc(LOOPBACK, scripted.port)
    for script, expected in [
        (lambda request, peer: peer.send(b"\x00\x10\x00\x01 and more"), (1, "Error response")),
        (lambda request, peer: peer.send(b"\xff\xff\xff\xfc"), (1, "Error response")),
        (lambda request, peer: peer.close(), (276, "Peer disconnected")),
    ]:
        scripted.script = script
        assert failure(client) == expected
        scripted.script = scripted.relay
        assert who_is(client) == ALICE


# Tokens.


def flipped(token):
    return token[:-1] + bytes([token[-1] ^ 1])


def pieces(data, size=23):
    return [(data[at : at + size], at + size >= len(data)) for at in range(0, len(data), size)]


@pytest.mark.parametrize("number", [17, 18, 19, 20])
def test_tokens_pass_both_ways(driver, realm, number, tmp_path, monkeypatch):
    config = tmp_path / "krb5.conf"
    config.write_text(f"[libdefaults]\npermitted_enctypes = {ENC_TYPES[number]} {ENC_TYPES[17]}\n")
    monkeypatch.setenv("KRB5_CONFIG", f"{config}:{realm.config}")
    realm.kinit("alice", PASSWORD)
    peer, service = GssPeer(), driver.new("kerberos", f"KeytabFile={windows_path(realm.service_keytab)}")
    token = peer.initiate(SERVICE)
    assert service.attempt.accept(flipped(token))[:2] == (953, "Integrity check error.")
    peer.initiate(SERVICE, service.accept(token))
    assert service.session_key()[0] == b"%d" % number

    message = bytes(range(150))
    peer.verify_mic(service.get_mic(message), message)
    peer.verify_mic(b"".join(service.get_mic_block(*piece) for piece in pieces(message)), message)
    assert peer.unwrap(service.wrap(message)) == message
    assert peer.unwrap(b"".join(service.wrap_block(*piece) for piece in pieces(message))) == message

    mic, wrapped = peer.get_mic(message), peer.wrap(message)
    service.verify_mic(mic, message)
    assert service.unwrap(wrapped) == message
    assert b"".join(service.unwrap_block(*piece) for piece in pieces(wrapped)) == message
    for candidate, status in [(mic, 0), (flipped(mic), 953)]:
        assert [service.attempt.verify_mic_block(candidate, *piece).status for piece in pieces(message)][-1] == status
    assert service.attempt.verify_mic(mic, flipped(message)).status == 953
    assert service.attempt.unwrap(flipped(wrapped)).status == 953


def test_the_diagnostic_keywords_run_a_whole_conversation(driver, realm):
    def ask(party, keyword, *fields):
        return party.config(f"TestGSS{keyword}=" + "\r\n".join(map(str, fields)))

    client = new_client(driver, realm.port, f"EncryptionTypes={ENC_TYPES[18]}")
    service = driver.new("kerberos")
    client.authenticate()
    assert service.attempt.config(f"TestGSSParseAPReq={client.token().hex()}")[:2] == (202, "Invalid keytab file")
    service.config(f"KerberosKeytabFile={windows_path(realm.service_keytab)}")
    reply = ask(service, "ParseAPReq", client.token().hex())
    *key, first_number = ask(client, "ParseAPRep", 18, client.session_key()[1].hex(), reply).split("\r\n")

    wrapped = ask(service, "Wrap", *key, 0, "c0ffee")
    assert wrapped[:32] == f"050407ff00000000{int(first_number):016x}"
    assert ask(client, "UNWrap", *key, wrapped) == "c0ffee"
    wrapped = ask(client, "WrapBlock", *key, 7, "c0", False) + ask(client, "WrapBlock", *key, 7, "ffee", True)
    assert ask(service, "UNWrapBlock", *key, wrapped[:40], False) == ""
    assert ask(service, "UNWrapBlock", *key, wrapped[40:], True) == "c0ffee"

    mic = ask(service, "GetMic", *key, -2, "c0ffee")
    assert mic[:32] == "040404fffffffffffffffffffffffffe"
    assert ask(client, "GetMicBlock", *key, -2, "c0", False) + ask(client, "GetMicBlock", *key, -2, "ffee", True) == mic
    ask(client, "VerifyMic", *key, "c0ffee", mic)
    ask(client, "VerifyMicBlock", *key, "c0", mic, False)
    assert client.attempt.config("TestGSSVerifyMicBlock=" + "\r\n".join([*key, "ffef", mic, "true"])).status == 953


# Negotiate.


@pytest.fixture(scope="module")
def web(realm):
    with kerberos_apache(realm, realm.service_keytab) as site:
        yield site


def negotiate(http, port, user, password, *settings):
    for setting in ("CodePage=65001", *settings):
        http.config(setting)
    http.set_auth_scheme(NEGOTIATE)
    http.set("User", user)
    http.set("Password", password)
    http.set_kdc_port(port)


def visitor(http, web):
    """Gets and posts, and gives the name under which the server knew the user."""
    http.get(web.url("/page", host="localhost"))
    http.set("PostData", b"data")
    http.post(web.url("/page", host="localhost"))
    assert (http.body(), http.header("X-Length")) == (b"welcome", b"4")
    return http.header("X-User").decode()


@pytest.mark.parametrize("tcp", [False, True])
@pytest.mark.parametrize("with_keytab", [False, True])
@pytest.mark.parametrize("user, requests", [("alice", 3), ("bob/admin", 2)])
def test_negotiate_with_our_own_client(http, realm, scripted, web, user, requests, with_keytab, tcp):
    keytab = windows_path(realm.keytab("users", user))
    choice = f"KerberosKeytabFile={keytab}" if with_keytab else "UseInternalKerberos=1"
    road = ["KerberosIncludePAC=true"] if tcp else []
    negotiate(http, scripted.port, f"{user}@{REALM}", "" if with_keytab else PASSWORD, choice, *road)
    assert visitor(http, web) == f"{user}@{REALM}"
    assert (len(scripted.requests), scripted.connections) == (2 * requests, int(tcp))


def test_negotiate_tells_what_went_wrong_and_logs_no_token(http, realm, site):
    site.script["/"] = answer(b"hello")
    assert http.attempt.config("KerberosKeytabFile=Z:\\no such file")[:2] == (3, "Invalid keytab file")
    settings = ["KerberosKeytabFile=", "UseInternalKerberos=1", f"KerberosSPN={SERVICE}", "LogLevel=3"]
    negotiate(http, realm.port, ALICE, "wrong", *settings)
    status, text, _ = http.attempt.get(site.url("/"))
    assert (status, "0x18" in text, site.requests) == (952, True, [])

    http.set("Password", PASSWORD)
    http.config("KerberosKDC=ipv6.test")
    status, text, _ = http.attempt.get(site.url("/"))
    assert status > 11000 and str(status) in text
    http.config("KerberosKDC=ipv4.test")
    http.get(site.url("/"))
    scheme, token = site.requests[0].header("Authorization").split()
    assert (scheme, GssPeer().accept(base64.b64decode(token))) == ("Negotiate", ALICE)

    log = "\n".join(log_of(http))
    assert "[Kerberos] Sent KRB_AS_REQ\r\n" in log and "[Kerberos] Direction: 1, Description: KRB_TGS_REP" in log
    assert token[-40:] not in "".join(log.split()) and "correct" not in log


@pytest.mark.parametrize("road", ["UseInternalKerberos=1", "KerberosIncludePAC=true"])
def test_the_timeout_and_the_interrupt_of_http_end_the_wait_for_the_kdc(http, scripted, site, road):
    scripted.script = lambda request, peer: None
    negotiate(http, scripted.port, ALICE, PASSWORD, road)
    start = time.monotonic()
    http.set_timeout(1)
    assert http.attempt.get(site.url("/"))[:2] == (301, "Timeout.")
    http.set_timeout(20)
    http.config("LogLevel=1")
    http.on("log", "interrupt")
    assert http.attempt.get(site.url("/"))[:2] == (301, "Interrupted.")
    assert time.monotonic() - start < 20 and site.requests == []


def test_the_keytab_makes_no_token_for_the_target_of_a_redirect(http, realm, site):
    keytab = windows_path(realm.keytab("users", "bob/admin"))
    site.script["/file"] = answer(b"hello")
    for user_part in ("", "bob:x@"):
        site.script["/"] = redirect(f"http://{user_part}localhost:{site.port}/file")
        settings = [f"KerberosKeytabFile={keytab}", f"KerberosSPN={SERVICE}", "FollowRedirects=1"]
        negotiate(http, realm.port, f"bob/admin@{REALM}", "", *settings)
        http.set("PostData", b"data")
        http.post(site.url("/"))
        sent = [(request.header("Authorization") is not None, request.body) for request in site.requests]
        assert (http.body(), sent) == (b"hello", [(True, b"data"), (False, b"data")])
        site.requests.clear()


@pytest.fixture(scope="module")
def logged_on(wine, realm):
    """A driver whose Windows has alice as its logged-on user."""
    cache = f"FILE:{realm.folder}/logon"
    realm.kinit("alice", PASSWORD, cache)
    env = os.environ | realm.env | {"KRB5CCNAME": cache}
    driver = Driver(wine.command(windows_program("test_driver")), env=env)
    yield driver
    driver.close()


def test_the_systems_package_makes_the_token(logged_on, web):
    client = logged_on.new("kerberos", "UsePlatformKerberosAPI=true")
    client.set_login("", "", SERVICE)
    assert who_is(client) == ALICE
    client.set_login(ALICE, "wrong", SERVICE)
    assert failure(client)[0] != 0
    client.set_login(ALICE, PASSWORD, SERVICE)
    assert who_is(client) == ALICE
    client.set_login("", "", "HTTP/unknown.test")
    status, text = failure(client)
    assert status != 0 and text and client.token() == b""

    http = logged_on.new("http")
    http.set_auth_scheme(NEGOTIATE)
    assert visitor(http, web) == ALICE


def test_the_systems_package_opens_a_tunnel(logged_on, realm, site):
    site.script["/"] = answer(b"hello")
    with kerberos_squid(realm, realm.service_keytab) as port:
        http = logged_on.new("http", "ProxyServer=localhost", f"ProxyPort={port}")
        http.set_proxy_ssl(THROUGH_TUNNEL)
        assert http.attempt.get(site.url("/")).status != 0
        http.config(f"ProxyAuthScheme={NEGOTIATE}")
        http.get(site.url("/"))
        assert http.body() == b"hello"
