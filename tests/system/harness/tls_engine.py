"""Our own TLS engine on a socket (tests/support/tls_peer.cpp), and the keys for it and its peers."""

import contextlib
import functools
import json
import os
import random

from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric import dsa, ec, ed448, ed25519
from cryptography.hazmat.primitives.serialization import pkcs12

from .pki import Pki, new_key
from .programs import host_program, run
from .servers import free_port, server, wait_until

SSL3, TLS10, TLS11, TLS12, TLS13 = 0x30, 0xC0, 0x300, 0xC00, 0x3000
ALL_TLS = TLS10 | TLS11 | TLS12 | TLS13
VERSION_NAMES = {SSL3: "SSL3", TLS10: "TLS1", TLS11: "TLS1.1", TLS12: "TLS1.2", TLS13: "TLS1.3"}

# The environment for an OpenSSL peer: its built-in groups and algorithms, whatever this machine's defaults leave out.
PLAIN_OPENSSL = {"OPENSSL_CONF": os.devnull}

_KEY_MAKERS = {
    "rsa": new_key,
    "dsa": lambda: dsa.generate_private_key(1024),
    "p256": lambda: ec.generate_private_key(ec.SECP256R1()),
    "p384": lambda: ec.generate_private_key(ec.SECP384R1()),
    "p521": lambda: ec.generate_private_key(ec.SECP521R1()),
    "ed25519": ed25519.Ed25519PrivateKey.generate,
    "ed448": ed448.Ed448PrivateKey.generate,
}


class Keys:
    """One authority, and from it a certificate for localhost with each kind of key."""

    def __init__(self, folder):
        self.pki = Pki(folder)
        self.authority = folder / "authority.pem"
        self.authority.write_bytes(self.pki.root.pem)

    def pem(self, kind):
        """A file with the certificate and the private key."""
        return self._identity(kind).file

    def pkcs12(self, kind):
        """The same under the password "password"."""
        identity, path = self._identity(kind), self.pem(kind).with_suffix(".p12")
        locked = serialization.BestAvailableEncryption(b"password")
        content = pkcs12.serialize_key_and_certificates(b"key", identity.key, identity.certificate, None, locked)
        path.write_bytes(content)
        return path

    @functools.cache
    def _identity(self, kind):
        return self.pki.issue("localhost", "elsewhere", issuer=self.pki.root, key=_KEY_MAKERS[kind]())


def text_lines(size):
    """Random text in long lines, since the peers' echo modes work line by line."""
    return b"".join(random.randbytes(min(2000, size // 2)).hex().encode() + b"\n" for _ in range(max(size // 4000, 1)))


def command(role, **options):
    return [host_program("tls_peer"), role, *(f"{name}={value}" for name, value in options.items())]


def reports(output):
    """One dictionary for each connection that has ended."""
    return [json.loads(line) for line in output.splitlines() if line.startswith("{") and line.endswith("}")]


def assert_completed(report, **expected):
    assert report == report | {"status": 0, "completions": 1} | expected


def connect(folder, port, payload=b"hello\n", **options):
    """Sends the payload and waits for as many bytes. Gives the reports, and what the last connection received."""
    (folder / "send").write_bytes(payload)
    options = {"send": folder / "send", "save": folder / "save", "expect": len(payload), "mask": ALL_TLS} | options
    result = run(*command("client", port=port, **options), text=True)
    print(result.stderr[-1500:])
    return reports(result.stdout), (folder / "save").read_bytes()


@contextlib.contextmanager
def echo_server(**options):
    """Yields its port, and a function that waits for its last connection to end and gives the reports."""
    port = free_port()
    with server(command("server", port=port, **options), port=port) as process:

        def finish():
            wait_until(lambda: process.poll() is not None, "the server's end")
            assert process.returncode == 0
            return reports(process.output())

        yield port, finish


def key_log(path):
    return sorted(line for line in path.read_text().splitlines() if not line.startswith(("#", "RSA ")))
