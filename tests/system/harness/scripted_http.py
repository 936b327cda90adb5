"""An HTTP/1.x server that sends exactly the bytes that a test gives it, and remembers what it was asked.

    with scripted_http({"/cut": answer(b"hello")[:-1], "/": answer(b"hello")}) as site:
        fetch(site.url("/"))
        assert site.requests[0].header("Host") == site.authority

A script maps request targets, or "*" for all others, to an answer. An answer is bytes, sent once the request's body has
been read, or a function that is given the `Request` as soon as its head is in, and may read, send and return more
bytes. The connection is then closed, unless the function has set `request.keep_open`. A server made with
`says_it_closes` adds "Connection: close" to each answer after which it closes and that names no connection option
itself: a client that shares its connections with others, as WinINet does, might otherwise send its next request down
the closing one.
"""

import contextlib
import itertools
import socket
import socketserver

from .servers import LOOPBACK, serving


def head(status, *headers):
    return "\r\n".join([f"HTTP/1.1 {status}", *headers, "", ""]).encode("latin-1")


def answer(body=b"", *headers, status="200 OK"):
    return head(status, f"Content-Length: {len(body)}", *headers) + body


def chunked(pieces, *headers, status="200 OK", trailer=b""):
    chunks = b"".join(b"%x\r\n%s\r\n" % (len(piece), piece) for piece in pieces)
    return head(status, "Transfer-Encoding: chunked", *headers) + chunks + b"0\r\n" + trailer + b"\r\n"


def redirect(location, *headers, status="302 Found"):
    return answer(b"", f"Location: {location}", *headers, status=status)


def kept(data):
    """An answer after which the connection stays open."""

    def send(request):
        request.keep_open = True
        request.read_body()
        return data

    return send


def stalls_after(data):
    """An answer that is sent as soon as the request's head is in, after which the server only listens."""

    def send(request):
        request.send(data)
        request.wait_for_close()

    return send


class Request:
    def __init__(self, handler, lines):
        self._handler = handler
        self.connection = handler.number  # Counts from 1.
        self.lines = lines  # The request line and the header lines.
        self.method, self.target, self.version = lines[0].split(" ")
        self.body = b""
        self.chunk_sizes = []
        self.keep_open = False

    def header(self, name):
        """The value of the first header of that name, or None."""
        fields = (line.partition(":") for line in self.lines[1:])
        return next((value.strip() for field, _, value in fields if field.lower() == name.lower()), None)

    def read(self, count):
        """The next bytes of the body, as they come."""
        return self._handler.rfile.read(count)

    def read_body(self):
        stream = self._handler.rfile
        if self.header("Transfer-Encoding") != "chunked":
            self.body = stream.read(int(self.header("Content-Length") or 0))
            return
        pieces = []
        while size := int(stream.readline(), 16):
            pieces.append(stream.read(size))
            assert stream.read(2) == b"\r\n"
        assert stream.read(2) == b"\r\n"
        self.body, self.chunk_sizes = b"".join(pieces), [len(piece) for piece in pieces]

    def send(self, data):
        self._handler.request.sendall(data)

    def wait_for_close(self):
        """Returns all that the client still sent."""
        return self._handler.rfile.read()


class _Handler(socketserver.StreamRequestHandler):
    disable_nagle_algorithm = True

    def handle(self):
        self.number = next(self.server.numbers)
        with contextlib.suppress(OSError):  # Many tests expect the client to hang up.
            while (request := self._read_head()) and self._answer(request):
                pass

    def _read_head(self):
        lines = list(itertools.takewhile(bool, (line.removesuffix(b"\r\n").decode("latin-1") for line in self.rfile)))
        return Request(self, lines) if lines else None

    def _answer(self, request):
        self.server.requests.append(request)
        script = self.server.script
        entry = script.get(request.target, script.get("*", answer(status="404 Not Found")))
        if callable(entry):
            entry = entry(request)
        else:
            request.read_body()
        if entry:
            request.send(self._announce_close(entry) if self.server.says_it_closes and not request.keep_open else entry)
        return request.keep_open

    @staticmethod
    def _announce_close(entry):
        status_line, end, rest = entry.partition(b"\r\n")
        names = [field.partition(b":")[0].lower() for field in rest.partition(b"\r\n\r\n")[0].split(b"\r\n")]
        final = status_line.startswith(b"HTTP/") and status_line[9:10] != b"1"
        return status_line + end + b"Connection: close\r\n" + rest if final and b"connection" not in names else entry


class ScriptedServer(socketserver.ThreadingTCPServer):
    daemon_threads = True
    request_queue_size = 64

    def __init__(self, script, address, tls, port=0, says_it_closes=False):
        self.address_family = socket.AF_INET6 if ":" in address else socket.AF_INET
        super().__init__((address, port), _Handler)
        if tls:
            self.socket = tls.wrap_socket(self.socket, server_side=True, do_handshake_on_connect=False)
        self.script = dict(script or {})
        self.says_it_closes = says_it_closes
        self.requests = []
        self.numbers = itertools.count(1)
        self.scheme = "https" if tls else "http"
        self.port = self.server_address[1]
        self.authority = f"[{address}]:{self.port}" if ":" in address else f"{address}:{self.port}"

    def url(self, path="/", *, user=None):
        """`user` is the URL's user part, such as "name:password"."""
        return f"{self.scheme}://{user + '@' if user else ''}{self.authority}{path}"


@contextlib.contextmanager
def scripted_http(script=None, *, address=LOOPBACK, tls=None, port=0, says_it_closes=False):
    """Yields a running ScriptedServer, whose `script` may still be changed. `tls` is a server's `ssl.SSLContext`."""
    site = ScriptedServer(script, address, tls, port, says_it_closes)
    with serving(site):
        yield site
