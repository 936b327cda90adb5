"""TLS servers that misbehave on the wire, and the ways in which a client can run TLS."""

import contextlib
import socket
import ssl
import struct
import threading
from typing import NamedTuple

from .servers import LOOPBACK
from .tcp_peer import read_all

ALERT, HANDSHAKE, APPLICATION_DATA = 21, 22, 23


class Provider(NamedTuple):
    """The Config requests that choose a provider, and the version that a server speaks with it."""

    name: str
    settings: tuple
    version: ssl.TLSVersion = ssl.TLSVersion.TLSv1_2


SCHANNEL = Provider("schannel", ())
ENGINE = Provider("engine", ("UseInternalSecurityAPI=True",))
ENGINE_13 = Provider("engine13", ("SSLEnabledProtocols=12288",), ssl.TLSVersion.TLSv1_3)


def over_tls(context, script, *, close_notify=True):
    """Makes a script for `TcpPeer` of one that talks through TLS. A close without close_notify is an error in it."""

    def run(connection):
        with context.wrap_socket(connection, server_side=True, suppress_ragged_eofs=False) as secure:
            outcome = script(secure)
            if close_notify:
                with contextlib.suppress(OSError):
                    secure.unwrap()
            return outcome

    context.options &= ~ssl.OP_IGNORE_UNEXPECTED_EOF
    return run


def record(kind, fragment):
    return struct.pack(">BHH", kind, 0x0303, len(fragment)) + fragment


def relay(port, edit, until=lambda wire: False):
    """A script for `TcpPeer` that stands before the server at `port`, and passes on `edit(record)` for each of the
    server's records. It hangs up after a record for which `until` holds, or when the server does."""

    def forward(client, server):
        with contextlib.suppress(OSError):
            while data := client.recv(65536):
                server.sendall(data)
            server.shutdown(socket.SHUT_WR)

    def run(client):
        with socket.create_connection((LOOPBACK, port)) as server:
            upstream = threading.Thread(target=forward, args=(client, server), daemon=True)
            upstream.start()
            while len(header := read_all(server, 5)) == 5:
                wire = header + read_all(server, int.from_bytes(header[3:], "big"))
                client.sendall(edit(wire))
                if until(wire):
                    break
            client.shutdown(socket.SHUT_WR)
            upstream.join()  # Closing over unread bytes would reset the connection.

    return run
