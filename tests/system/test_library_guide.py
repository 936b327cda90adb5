"""The programs of the library guide do what it says, and its excerpts are theirs."""

import re

import pytest
from harness.logins import digest_apache
from harness.programs import BUILD, ROOT, run, tool, windows_path, windows_program
from harness.scripted_http import answer, scripted_http
from harness.web import nginx, nginx_tls


@pytest.fixture
def example(wine):
    """Runs an example, and gives its exit code and its lines."""

    def start(name, *arguments, password=""):
        program = windows_program(f"example_{name}")
        result = wine.run(program, *arguments, env={"TAMBLE_PASSWORD": password}, check=False, text=True)
        return result.returncode, result.stdout.splitlines()

    return start


@pytest.fixture
def authority_file(private_ca, tmp_path):
    (tmp_path / "root.pem").write_bytes(private_ca[0].pem)
    return tmp_path / "root.pem"


def test_each_excerpt_is_from_the_program_last_linked():
    guide = (ROOT / "docs/library.md").read_text()
    quoted = set()
    for link, excerpt in re.findall(r"\(\.\./(examples/\w+/\w+\.cpp)\)|```cpp\n(.*?)```", guide, re.DOTALL):
        if link:
            source = ROOT / link
        else:
            assert " ".join(excerpt.split()) in " ".join(source.read_text().split())
            quoted.add(source)
    assert quoted == {*(ROOT / "examples/library").glob("*.cpp"), *(ROOT / "examples/outside").glob("*.cpp")}


def test_a_program_of_ones_own_builds_with_the_library_and_runs(wine):
    guide = (ROOT / "docs/library.md").read_text()
    project = ROOT / "examples/outside"
    assert re.search(r"```cmake\n(.*?)```", guide, re.DOTALL)[1] == (project / "CMakeLists.txt").read_text()
    # Beside the other builds, where the compiler's cache serves it.
    build = BUILD / "outside"
    toolchain = f"-DCMAKE_TOOLCHAIN_FILE={ROOT / 'cmake/mingw-i686.cmake'}"
    run(tool("cmake"), "-S", project, "-B", build, "-G", "Ninja", toolchain, "-DCMAKE_CXX_FLAGS=-O2")
    run(tool("ninja"), "-C", build, "status", timeout=900)
    body = b"x" * 3000
    with scripted_http({"*": answer(body)}) as site:
        result = wine.run(build / "status.exe", site.url(), text=True)
    assert result.stdout.splitlines()[-2:] == [f"{len(body)} bytes", "200 "]


def test_fetch(example, tmp_path):
    with nginx(locations="location = /old { return 301 /gzip/page; }") as site:
        (site.root / "page").write_bytes(b"text " * 9999)
        outcome = example("fetch", site.url("/old"), windows_path(tmp_path / "page"))
    assert outcome == (0, [f"redirected to {site.url('/gzip/page')}", "200 text/plain"])
    assert (tmp_path / "page").read_bytes() == b"text " * 9999


def test_secure_fetch(example, pki, private_ca, authority_file):
    server, client = (pki.issue(name, issuer=private_ca[0]) for name in ("127.0.0.1", "alice"))
    demand = f"ssl_verify_client on; ssl_client_certificate {authority_file};"
    greeting = 'location / { return 200 "hello $ssl_client_s_dn"; }'
    with nginx_tls(server, protocols="TLSv1.3", listen="http2", locations=demand + greeting) as site:
        outcome = example("secure_fetch", site.url(), windows_path(authority_file), windows_path(client.file))
    assert outcome == (0, ["TLS1.3, HTTP 2.0", "hello CN=alice"])


def test_check_certificate(example, pki, private_ca, authority_file):
    def check(identity, host):
        return example("check_certificate", windows_path(identity.file), windows_path(authority_file), host)

    server = pki.issue("host.test", issuer=private_ca[1])
    assert check(server, "host.test") == (0, [f"CN={link.name}" for link in (server, *reversed(private_ca))])
    for identity, host, text in [
        (server, "other.test", "The certificate is for another host."),
        (pki.issue("host.test", self_signed=True), "host.test", "The chain is not trusted."),
    ]:
        code, lines = check(identity, host)
        assert (code, lines[-1]) == (1, f"error -1: {text}")


def test_log_in(example):
    with digest_apache({"alice": "wonder land"}) as site:
        call = "log_in", site.url("/page"), "alice", "hello"
        assert example(*call, password="wonder land") == (0, ["welcome"])
        assert example(*call, password="wrong") == (1, ["error 151: HTTP protocol error. 401 Unauthorized."])
