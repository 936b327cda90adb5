"""A scripted TCP server on a free loopback port."""

import contextlib
import socket
import threading

PATIENCE_SECONDS = 30


class TcpPeer:
    """Calls script(connection) on a thread for each client, closes the connection and keeps what the script returned."""

    def __init__(self, script, host="127.0.0.1", port=0, buffer_size=None):
        family = socket.AF_INET6 if ":" in host else socket.AF_INET
        self.listener = socket.create_server((host, port), family=family)
        if buffer_size:
            for option in (socket.SO_RCVBUF, socket.SO_SNDBUF):
                self.listener.setsockopt(socket.SOL_SOCKET, option, buffer_size)
        self.host, self.port = host, self.listener.getsockname()[1]
        self._script = script
        self._outcomes = []
        self._finished = threading.Condition()
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        with contextlib.suppress(OSError):
            while True:
                threading.Thread(target=self._serve, args=self.listener.accept()[:1], daemon=True).start()

    def _serve(self, connection):
        with connection:
            connection.settimeout(PATIENCE_SECONDS)
            try:
                outcome = self._script(connection)
            except OSError as error:
                outcome = error
        with self._finished:
            self._outcomes.append(outcome)
            self._finished.notify_all()

    def outcome(self, index=0):
        """Waits for that run of the script, and gives its result or the socket error that ended it."""
        with self._finished:
            assert self._finished.wait_for(lambda: len(self._outcomes) > index, PATIENCE_SECONDS)
        return self._outcomes[index]

    def close(self):
        self.listener.shutdown(socket.SHUT_RDWR)
        self.listener.close()


def read_all(connection, limit=None):
    """Reads until the client closes or `limit` bytes have come."""
    data = bytearray()
    while len(data) != limit and (piece := connection.recv(min(65536, limit - len(data)) if limit else 65536)):
        data += piece
    return bytes(data)


@contextlib.contextmanager
def closed_port():
    """A loopback port that refuses connections, and that nobody else can take meanwhile."""
    with socket.socket() as holder:
        holder.bind(("127.0.0.1", 0))
        yield holder.getsockname()[1]


@contextlib.contextmanager
def unanswered_port(host="127.0.0.1", port=0):
    """A loopback port where connecting never ends, because its backlog is full."""
    family = socket.AF_INET6 if ":" in host else socket.AF_INET
    with socket.create_server((host, port), family=family, backlog=0) as listener:
        address = listener.getsockname()[:2]
        with socket.create_connection(address):
            yield address[1]
