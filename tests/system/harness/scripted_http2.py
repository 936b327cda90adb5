"""An HTTP/2 server that sends exactly the frames that a test gives it, and remembers those that it got.

    def script(client):
        client.request()
        client.send(client.head(200), client.data(b"hello", END_STREAM))

    with scripted_http2(pki.server.context(), script) as site: ...

The script runs once for each connection, which is closed when it returns. `site.outcome()` is its result.
"""

import contextlib
import struct
from typing import NamedTuple

import hpack

from .tcp_peer import TcpPeer, read_all
from .tls_peer import over_tls

DATA, HEADERS, _, RST_STREAM, SETTINGS, PUSH_PROMISE, PING, GOAWAY, WINDOW_UPDATE, CONTINUATION = range(10)
END_STREAM, ACK, END_HEADERS = 1, 1, 4


class Frame(NamedTuple):
    kind: int
    flags: int
    stream: int
    payload: bytes = b""

    def wire(self):
        return len(self.payload).to_bytes(3, "big") + struct.pack(">BBI", *self[:3]) + self.payload


class Client:
    """The other end of one connection. The frames that it makes are for the stream of the last request."""

    def __init__(self, connection):
        self._connection, self._encoder, self._decoder = connection, hpack.Encoder(), hpack.Decoder()
        self.frames, self.stream = [], 0
        self.send(Frame(SETTINGS, 0, 0))
        assert read_all(connection, 24) == b"PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n"

    def send(self, *frames):
        self._connection.sendall(b"".join(frame.wire() for frame in frames))

    def wait_for(self, kind):
        """The next frame of that kind; None if the client closes first."""
        while header := read_all(self._connection, 9):
            length = int.from_bytes(header[:3], "big")
            self.frames.append(Frame(*struct.unpack(">BBI", header[3:]), read_all(self._connection, length)))
            if self.frames[-1].kind == kind:
                return self.frames[-1]
        return None

    def wait_for_close(self):
        with contextlib.suppress(OSError):
            self.wait_for(None)

    def request(self):
        """The fields of the next request."""
        frame = self.wait_for(HEADERS)
        self.stream = frame.stream
        return self._decoder.decode(frame.payload)

    def body(self):
        """That of the last request."""
        frames = [self.wait_for(DATA)]
        while not frames[-1].flags & END_STREAM:
            frames.append(self.wait_for(DATA))
        return b"".join(frame.payload for frame in frames)

    def encode(self, fields):
        """A header block, which the client's table follows."""
        return self._encoder.encode(fields)

    def head(self, status, fields=None, flags=0):
        return Frame(HEADERS, END_HEADERS | flags, self.stream, self.encode({":status": status, **(fields or {})}))

    def data(self, payload, flags=0):
        return Frame(DATA, flags, self.stream, payload)

    def reset(self, code):
        return Frame(RST_STREAM, 0, self.stream, struct.pack(">I", code))

    def go_away(self):
        return Frame(GOAWAY, 0, 0, struct.pack(">II", self.stream, 0))


@contextlib.contextmanager
def scripted_http2(context, script):
    context.set_alpn_protocols(["h2"])
    with contextlib.closing(TcpPeer(over_tls(context, lambda connection: script(Client(connection))))) as peer:
        peer.url = f"https://{peer.host}:{peer.port}/"
        yield peer
