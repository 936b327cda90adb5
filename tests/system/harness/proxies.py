"""Small real proxies on loopback. Each yields a Proxy; for Squid, see squid.py."""

import contextlib
import tempfile
from typing import Callable, NamedTuple

from .programs import tool
from .servers import LOOPBACK, free_port, server

_DANTE = """
logoutput: stderr
internal: {address} port = {port}
external: {address}
socksmethod: none
clientmethod: none
client pass {{ from: 0/0 to: 0/0 }}
socks pass {{ from: 0/0 to: 0/0 log: connect }}
"""


class Proxy(NamedTuple):
    port: int
    log: Callable[[], str]

    @property
    def address(self):
        return f"{LOOPBACK}:{self.port}"


@contextlib.contextmanager
def _configured(command, text, port):
    with tempfile.NamedTemporaryFile("w") as file:
        file.write(text)
        file.flush()
        with server([*command, file.name], port=port) as process:
            yield Proxy(port, process.output)


def tinyproxy(user=None, password=None):
    """An HTTP proxy that logs each request line."""
    port = free_port()
    login = f"BasicAuth {user} {password}\n" if user else ""
    text = f"Listen {LOOPBACK}\nPort {port}\nLogLevel Connect\nTimeout 60\n{login}"
    return _configured([tool("tinyproxy"), "-d", "-c"], text, port)


def dante():
    """SOCKS 4 and 5, without a login."""
    port = free_port()
    return _configured([tool("danted"), "-f"], _DANTE.format(address=LOOPBACK, port=port), port)


@contextlib.contextmanager
def microsocks(user, password):
    """SOCKS 5 with a login."""
    port = free_port()
    with server([tool("microsocks"), "-i", LOOPBACK, "-p", port, "-u", user, "-P", password], port=port) as process:
        yield Proxy(port, process.output)
