"""A real KDC on loopback, a scripted one to put in front of it, and the machine's GSS-API library as a peer."""

import contextlib
import ctypes
import socket
import socketserver
import struct
import tempfile
from pathlib import Path

from .programs import run, tool
from .servers import LOOPBACK, free_port, server, serving

REALM = "TAMBLE.TEST"
ENC_TYPES = {
    17: "aes128-cts-hmac-sha1-96",
    18: "aes256-cts-hmac-sha1-96",
    19: "aes128-cts-hmac-sha256-128",
    20: "aes256-cts-hmac-sha384-192",
    23: "rc4-hmac",
}

_KRB5_CONF = """
[libdefaults]
  default_realm = {realm}
  dns_lookup_kdc = false
  dns_canonicalize_hostname = false
  rdns = false
  allow_rc4 = true
  permitted_enctypes = {types}
[realms]
  {realm} = {{
    kdc = {address}:{port}
  }}
"""

_KDC_CONF = """
[kdcdefaults]
  kdc_listen = {address}:{port}
  kdc_tcp_listen = {address}:{port}
[realms]
  {realm} = {{
    database_name = {folder}/principals
    key_stash_file = {folder}/stash
    supported_enctypes = {key_types}
  }}
[logging]
  kdc = STDERR
"""


class Realm:
    """Every principal has a key of each of ENC_TYPES. `env` points the machine's Kerberos programs at the realm."""

    def __init__(self, folder):
        self.folder, self.port, self.config = folder, free_port(), folder / "krb5.conf"
        (folder / "replays").mkdir()
        (folder / "replays").chmod(0o777)
        self.env = {
            "KRB5_CONFIG": str(self.config),
            "KRB5_KDC_PROFILE": str(folder / "kdc.conf"),
            "KRB5CCNAME": f"FILE:{folder}/cache",
            "KRB5RCACHEDIR": str(folder / "replays"),
        }
        names = {"realm": REALM, "address": LOOPBACK, "port": self.port, "folder": folder}
        self.config.write_text(_KRB5_CONF.format(types=" ".join(ENC_TYPES.values()), **names))
        key_types = " ".join(f"{name}:normal" for name in ENC_TYPES.values())
        (folder / "kdc.conf").write_text(_KDC_CONF.format(key_types=key_types, **names))
        self.run("kdb5_util", "create", "-s", "-P", "master")

    def run(self, program, *arguments, **options):
        return run(tool(program), *arguments, env=self.env, **options)

    def admin(self, *words):
        self.run("kadmin.local", *words)

    def add(self, principal, password=None, preauth=True):
        key = ["-pw", password] if password else ["-randkey"]
        self.admin("addprinc", *key, "+requires_preauth" if preauth else "-requires_preauth", principal)

    def keytab(self, name, *principals):
        """Adds their present keys to a file that any server may read."""
        path = self.folder / name
        self.admin("ktadd", "-norandkey", "-k", path, *principals)
        path.chmod(0o644)
        return path

    def kinit(self, user, password, cache=None):
        self.run("kinit", *(["-c", cache] if cache else []), user, input=password + "\n")


@contextlib.contextmanager
def kdc():
    with tempfile.TemporaryDirectory(prefix="tamble-kdc-") as name:
        Path(name).chmod(0o755)
        realm = Realm(Path(name))
        with server([tool("krb5kdc"), "-n"], port=realm.port, env=realm.env):
            yield realm


def framed(message):
    return struct.pack(">I", len(message)) + message


class ScriptedKdc:
    """Answers by `script(request, peer)`, which a test may replace at any time; at first it is `relay`.

    `peer.send(bytes)` sends a datagram or raw bytes of the stream, `peer.reply(message)` a whole message on either
    road, and `peer.close()` closes the connection, which otherwise stays open.
    """

    def __init__(self, realm):
        self.realm, self.port, self.script = realm, free_port(), self.relay
        self.requests, self.connections = [], 0

    def ask(self, request):
        """The real KDC's answer."""
        with socket.create_connection((LOOPBACK, self.realm.port)) as connection:
            connection.sendall(framed(request))
            return _read_frame(connection.makefile("rb"))

    def relay(self, request, peer):
        peer.reply(self.ask(request))

    @contextlib.contextmanager
    def running(self):
        udp = socketserver.UDPServer((LOOPBACK, self.port), _DatagramPeer)
        tcp = socketserver.ThreadingTCPServer((LOOPBACK, self.port), _StreamPeer)
        udp.kdc = tcp.kdc = self
        tcp.daemon_threads = True
        with serving(udp), serving(tcp):
            yield self


def _read_frame(stream):
    return stream.read(int.from_bytes(stream.read(4), "big"))


class _Peer(socketserver.BaseRequestHandler):
    def answer(self, request):
        self.server.kdc.requests.append(request)
        self.server.kdc.script(request, self)


class _DatagramPeer(_Peer):
    def handle(self):
        self.answer(self.request[0])

    def send(self, data):
        self.request[1].sendto(data, self.client_address)

    reply = send


class _StreamPeer(_Peer):
    def handle(self):
        self.server.kdc.connections += 1
        self.request.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        with contextlib.suppress(OSError), self.request.makefile("rb") as stream:
            while request := _read_frame(stream):
                self.answer(request)

    def send(self, data):
        self.request.sendall(data)

    def reply(self, message):
        self.send(framed(message))

    def close(self):
        self.request.shutdown(socket.SHUT_RDWR)


class _Buffer(ctypes.Structure):
    _fields_ = [("length", ctypes.c_size_t), ("value", ctypes.c_char_p)]

    def bytes(self):
        return ctypes.string_at(ctypes.c_void_p.from_buffer(self, _Buffer.value.offset), self.length)


def _input(data):
    return ctypes.byref(_Buffer(len(data), data))


class GssPeer:
    """One security context of the machine's library, which finds the realm through this process's environment."""

    _CONTINUE_NEEDED = 1
    _MUTUAL, _CONFIDENTIAL, _INTEGRITY = 2, 16, 32

    def __init__(self):
        self._library, self._context = ctypes.CDLL("libgssapi_krb5.so.2"), ctypes.c_void_p()

    def _call(self, name, *arguments):
        minor = ctypes.c_uint32()
        major = getattr(self._library, "gss_" + name)(ctypes.byref(minor), *arguments)
        assert major in (0, self._CONTINUE_NEEDED), f"gss_{name}: {major:#x}, {minor.value:#x}"

    def initiate(self, service, reply=b""):
        """The first token; with the acceptor's reply, it completes the context."""
        name, token = ctypes.c_void_p(), _Buffer()
        self._call("import_name", _input(service.encode()), None, ctypes.byref(name))
        flags = self._MUTUAL | self._CONFIDENTIAL | self._INTEGRITY
        request = (None, ctypes.byref(self._context), name, None, flags, 0, None, _input(reply))
        self._call("init_sec_context", *request, None, ctypes.byref(token), None, None)
        return token.bytes()

    def accept(self, token):
        """The client's name."""
        name, text = ctypes.c_void_p(), _Buffer()
        request = (ctypes.byref(self._context), None, _input(token), None)
        self._call("accept_sec_context", *request, ctypes.byref(name), None, ctypes.byref(_Buffer()), None, None, None)
        self._call("display_name", name, ctypes.byref(text), None)
        return text.bytes().decode()

    def get_mic(self, message):
        token = _Buffer()
        self._call("get_mic", self._context, 0, _input(message), ctypes.byref(token))
        return token.bytes()

    def verify_mic(self, token, message):
        self._call("verify_mic", self._context, _input(message), _input(token), None)

    def wrap(self, message):
        token = _Buffer()
        self._call("wrap", self._context, 1, 0, _input(message), None, ctypes.byref(token))
        return token.bytes()

    def unwrap(self, token):
        message = _Buffer()
        self._call("unwrap", self._context, _input(token), ctypes.byref(message), None, None)
        return message.bytes()
