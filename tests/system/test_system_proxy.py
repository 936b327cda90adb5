"""The user's proxy settings, in a Wine prefix of their own, since every Download in a prefix follows them."""

import struct

import pytest
from harness.logins import readable_file
from harness.pki import Pki
from harness.programs import Wine
from harness.proxies import dante, tinyproxy
from harness.scripted_http import answer, redirect, scripted_http
from harness.servers import wait_until
from harness.squid import squid

SETTINGS = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings"
DEAD = "127.0.0.1:1"


@pytest.fixture(scope="module")
def wine():
    return Wine("proxy")


@pytest.fixture(scope="module")
def proxy():
    with tinyproxy() as running:
        yield running


@pytest.fixture(scope="module")
def resolving_proxy():
    """The address of the only proxy that knows the host "inner.invalid"."""
    with readable_file("127.0.0.1 inner.invalid\n") as hosts, squid(f"hosts_file {hosts}\nhttp_access allow all") as port:
        yield f"127.0.0.1:{port}"


@pytest.fixture
def site(site):
    site.script["*"] = answer(b"page")
    return site


def settings(server, bypass="", enabled=1):
    return {"": {"ProxyEnable": enabled, "ProxyServer": server, "ProxyOverride": bypass}}


def script_settings(url):
    """Where WinHTTP finds the script: a version, a counter, flags, then the proxy, the bypass list and the URL."""
    record = struct.pack("<6I", 0x46, 1, 5, 0, 0, len(url)) + url.encode() + bytes(32)
    return {"Connections": {"DefaultConnectionSettings": record}}


def set_value(name, text):
    return f'WriteRegStr HKCU "{SETTINGS[5:]}" "{name}" "{text}"'


def fetches(url):
    return ("Download", [url], ["OK", "page"])


def logs(proxy, text):
    return wait_until(lambda: text in proxy.log(), f"{text} in the proxy's log", timeout=5)


def test_download_follows_the_registry(installer, registry, site, proxy, resolving_proxy, tmp_path):
    long_list = "".join(f"other{number}=somewhere.else:1;" for number in range(30))
    registry.fill(SETTINGS, settings(f"{long_list}https={DEAD};http={proxy.address}", "x.test;" * 200 + "127.0.0.2;*.3"))
    pki = Pki(tmp_path)
    with (
        pki.trusted_by(installer.wine),
        scripted_http({"*": answer(b"page")}, tls=pki.issue("inner.invalid", "127.0.0.1").context()) as secure,
        scripted_http({"*": answer(b"page")}, address="127.0.0.3") as second,
        scripted_http({"/": redirect(second.url()), "/back": redirect(site.url("/back"))}, address="127.0.0.2") as first,
        dante() as socks,
    ):
        installer.check([
            fetches(site.url("/by-scheme")),
            fetches(first.url()),
            fetches(first.url("/back")),
            ("Download", [secure.url()], ["error", "[10061] Connection refused"]),
            set_value("ProxyServer", f"http={proxy.address}"),
            fetches(secure.url()),
            set_value("ProxyServer", resolving_proxy),
            fetches(f"https://inner.invalid:{secure.port}/"),
            fetches(f"http://inner.invalid:{site.port}/"),
            set_value("ProxyServer", f"socks={socks.address}"),
            fetches(site.url("/socks")),
            fetches(first.url()),
            set_value("ProxyServer", DEAD),
            ("Download", [site.url()], ["error", "[10061] Connection refused"]),
            set_value("ProxyOverride", "https://"),
            fetches(secure.url()),
            f'WriteRegDWORD HKCU "{SETTINGS[5:]}" ProxyEnable 0',
            fetches(site.url("/direct")),
        ])
        assert logs(socks, f"127.0.0.1.{site.port}") and f"127.0.0.2.{first.port}" not in socks.log()
    assert logs(proxy, f"GET {site.url('/by-scheme')}") and logs(proxy, f"GET {site.url('/back')}")
    assert logs(proxy, f"CONNECT {secure.authority} ")
    assert "//127.0.0.2" not in proxy.log() and "//127.0.0.3" not in proxy.log()


def test_download_follows_the_proxy_script(installer, registry, site, proxy, resolving_proxy):
    site.script["/script.pac"] = answer(
        f"""function FindProxyForURL(url, host) {{
              if (host == "inner.invalid") return "PROXY {resolving_proxy}";
              return url.indexOf("/far") > 0 ? "PROXY {proxy.address}" : "DIRECT";
            }}""".encode(),
        "Content-Type: application/x-ns-proxy-autoconfig",
    )
    site.script["/far/away"] = redirect("/near")
    registry.fill(SETTINGS, script_settings(site.url("/script.pac")))
    installer.check([
        fetches(site.url("/far/away")),
        fetches(f"http://inner.invalid:{site.port}/"),
        f'WriteRegDWORD HKCU "{SETTINGS[5:]}" ProxyEnable 1',
        set_value("ProxyServer", DEAD),
        fetches(site.url("/far/despite-the-registry")),
    ])
    assert logs(proxy, "CONNECT") and proxy.log().count(f"CONNECT {site.authority} ") == 2


def test_https_falls_back_to_the_http_entry_unless_told_not_to(driver, registry):
    registry.fill(SETTINGS, settings("http=p1:8080;ftp=f:1"))
    for fall_back, url, expected in [
        (True, "http://h/", ["p1", "8080", "0"]),
        (True, "HTTPS://h/", ["p1", "8080", "1"]),
        (False, "https://h/", ["", "80", "0"]),
    ]:
        http = driver.new("http", f"FallBackToHTTPProxy={fall_back}")
        http.apply_system_proxy(True)
        http.set_url(url)
        assert [http.config(name) for name in ("ProxyServer", "ProxyPort", "FirewallType")] == expected


def test_a_transport_detects_its_firewall_and_the_hosts_that_go_around_it(driver, registry, site):
    registry.fill(SETTINGS, settings(f"https={DEAD}", str(site.port)))
    tcp = driver.new("tcp", "FirewallAutoDetect=True")
    assert [tcp.config(f"Firewall{name}") for name in ("Type", "Host", "Port")] == ["1", "127.0.0.1", "1"]
    tcp.connect("127.0.0.1", site.port)
    tcp.disconnect()
    assert tcp.attempt.connect("unknown.test", 80).status == 10061
    tcp.config("FirewallAutoDetect=False")
    assert tcp.config("FirewallType") == "0"
