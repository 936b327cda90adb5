"""Fixtures that every system test may use. The helpers behind them are in harness/ and can be imported directly.

Files run side by side in one Wine prefix. So each keeps to its own ports, temporary folders and registry keys, and
one that changes a system-wide setting (such as the proxy) takes a prefix of its own: `Wine("proxy")`.
"""

import pytest

pytest.register_assert_rewrite("harness")

from harness.driver import Driver  # noqa: E402
from harness.installer import Installer  # noqa: E402
from harness.pki import Pki  # noqa: E402
from harness.programs import Wine, windows_program  # noqa: E402
from harness.registry import Registry  # noqa: E402
from harness.scripted_http import scripted_http  # noqa: E402
from harness.verifiers import Verifier  # noqa: E402


@pytest.fixture(scope="session")
def wine():
    """The shared Wine prefix."""
    return Wine()


@pytest.fixture(scope="session")
def pki(wine, tmp_path_factory):
    """Issues certificates under a root that the shared prefix trusts (see harness/pki.py)."""
    authority = Pki(tmp_path_factory.mktemp("pki"))
    with authority.trusted_by(wine):
        yield authority


@pytest.fixture(scope="session")
def private_ca(pki):
    """A root that the system does not trust, and an intermediate below it."""
    root = pki.new_root()
    return root, pki.issue("Private Intermediate", issuer=root, ca=True)


@pytest.fixture
def verify(request, pki, private_ca, driver):
    """Judges certificates in the way that the test's parameter names (see harness/verifiers.py)."""
    authority = private_ca if request.param.endswith("configured") else (pki.root, pki.intermediate)
    return Verifier(driver.new("verifier"), request.param, *authority)


@pytest.fixture
def installer(wine, tmp_path):
    """Runs tables of plug-in calls in a real installer, whose working folder is `tmp_path`."""
    return Installer(wine, tmp_path)


@pytest.fixture
def registry(wine, tmp_path):
    """Fills and reads registry keys, and removes those that it filled."""
    keys = Registry(wine, tmp_path)
    yield keys
    keys.clean_up()


@pytest.fixture(scope="module")
def driver_process(wine):
    process = Driver(wine.command(windows_program("test_driver")))
    yield process
    process.close()


@pytest.fixture
def driver(driver_process):
    """The test driver (see harness/driver.py). One process serves a whole file; a test's objects end with it."""
    yield driver_process
    driver_process.delete_all()


@pytest.fixture
def http(driver):
    """An HTTP component inside the driver (see tests/support/driver/http_subject.cpp)."""
    return driver.new("http")


@pytest.fixture
def site():
    """A scripted HTTP server (see harness/scripted_http.py). The test fills its `script`."""
    with scripted_http() as server:
        yield server
