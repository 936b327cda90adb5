"""A real HTTP proxy on loopback."""

import contextlib
import tempfile
from pathlib import Path

from .programs import tool
from .servers import LOOPBACK, free_port, server

_SQUID = """
http_port {address}:{port}
visible_hostname localhost
pid_filename none
access_log none
cache_log /dev/null
cache deny all
pinger_enable off
dns_nameservers {address}
shutdown_lifetime 0 seconds
{rules}
"""


@contextlib.contextmanager
def squid(rules="http_access allow all"):
    """Yields its port. `rules` says who may use it."""
    port = free_port()
    with tempfile.TemporaryDirectory(prefix="tamble-squid-") as name:
        Path(name).chmod(0o755)
        configuration = Path(name) / "squid.conf"
        configuration.write_text(_SQUID.format(address=LOOPBACK, port=port, rules=rules))
        with server([tool("squid"), "-N", "-d1", "-n", f"tamble{port}", "-f", configuration], port=port):
            yield port
