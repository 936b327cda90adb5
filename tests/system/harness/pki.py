"""Certificates for TLS servers and clients, made afresh for each run.

    with nginx_tls(pki.server) as site: ...                      # good for "localhost" and 127.0.0.1
    with scripted_http(script, tls=pki.issue("other.test").context()) as site: ...
    with pki.trusted_by(Wine("proxy")): ...                      # the `pki` fixture does this for the shared prefix

Keys are RSA unless a test brings its own, because Wine's certificate functions know few other kinds.
"""

import contextlib
import datetime
import ipaddress
import secrets
import ssl
import struct

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import rsa
from cryptography.hazmat.primitives.serialization import Encoding

from .registry import run_reg
from .servers import LOOPBACK

LOCAL_NAMES = ("localhost", LOOPBACK, "::1")
_STORES = r"HKCU\Software\Microsoft\SystemCertificates"
_CERTIFICATE_PROPERTY = 32


def new_key():
    # Under Wine, Schannel cannot sign with a client key whose private exponent is a byte shorter than the modulus
    # ("Public key signing has failed"), a few keys in a hundred; no test is about that.
    while True:
        key = rsa.generate_private_key(65537, 2048)
        if key.private_numbers().d.bit_length() > 2040:
            return key


def _general_name(name):
    if isinstance(name, x509.GeneralName):
        return name
    try:
        return x509.IPAddress(ipaddress.ip_address(name))
    except ValueError:
        return x509.DNSName(name)


class Identity:
    """A certificate with its key. `file` holds, in PEM, the certificates that a server sends and then the key."""

    def __init__(self, certificate, key, chain, file):
        self.certificate, self.key, self.file = certificate, key, file
        self.chain = [certificate, *chain]
        self.name = certificate.subject.get_attributes_for_oid(x509.NameOID.COMMON_NAME)[0].value
        self.der, self.pem = certificate.public_bytes(Encoding.DER), certificate.public_bytes(Encoding.PEM)
        key_pem = key.private_bytes(Encoding.PEM, serialization.PrivateFormat.PKCS8, serialization.NoEncryption())
        file.write_bytes(b"".join(link.public_bytes(Encoding.PEM) for link in self.chain) + key_pem)

    def context(self, version=ssl.TLSVersion.TLSv1_2):
        """A server's `ssl.SSLContext` that speaks this one version."""
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.minimum_version = context.maximum_version = version
        context.load_cert_chain(self.file)
        return context


class Pki:
    """A `root`, an `intermediate` below it, and below that a `server` for the loopback names."""

    def __init__(self, folder):
        self._folder = folder
        self._leaf_key = new_key()
        self.root = self.new_root()
        self.intermediate = self.issue("Test Intermediate", issuer=self.root, ca=True)
        self.server = self.issue(*LOCAL_NAMES)

    def new_root(self):
        """Its name is unique, so trusting it changes nothing for any other test."""
        return self.issue(f"Test Root {secrets.token_hex(4)}", ca=True, self_signed=True)

    def issue(
        self,
        *names,
        issuer=None,
        ca=False,
        path_length=None,
        self_signed=False,
        days=(-1, 7),
        serial=None,
        key=None,
        extensions=(),
        send_root=False,
    ):
        """The first name is the common name, and all are the alternative names of a leaf; a text that is an address
        is an IPAddress, unless it comes as an `x509.GeneralName`. `days` count from now."""
        key = key or (new_key() if ca else self._leaf_key)
        subject = x509.Name([x509.NameAttribute(x509.NameOID.COMMON_NAME, names[0])])
        issuer = None if self_signed else issuer or self.intermediate
        start, end = (datetime.datetime.utcnow() + datetime.timedelta(days=count) for count in days)
        serial = serial or x509.random_serial_number()
        builder = x509.CertificateBuilder(
            issuer.certificate.subject if issuer else subject, subject, key.public_key(), serial, start, end
        ).add_extension(x509.BasicConstraints(ca, path_length), critical=True)
        for extension in [*([] if ca else [x509.SubjectAlternativeName(map(_general_name, names))]), *extensions]:
            builder = builder.add_extension(extension, critical=False)
        certificate = builder.sign(issuer.key if issuer else key, hashes.SHA256())
        chain = [link for link in (issuer.chain if issuer else []) if send_root or link.subject != link.issuer]
        return Identity(certificate, key, chain, self._folder / f"{secrets.token_hex(8)}.pem")

    def trusted_by(self, wine):
        return stored(wine, "Root", self.root)


@contextlib.contextmanager
def stored(wine, store, identity):
    """Keeps a certificate in a store of that prefix. A program that has built a chain before may not notice."""
    key = rf"{_STORES}\{store}\Certificates\{identity.certificate.fingerprint(hashes.SHA1()).hex().upper()}"
    blob = struct.pack("<III", _CERTIFICATE_PROPERTY, 1, len(identity.der)) + identity.der
    _reg(wine, "add", key, "/v", "Blob", "/t", "REG_BINARY", "/d", blob.hex(), "/f")
    try:
        yield
    finally:
        _reg(wine, "delete", key, "/f")


def _reg(wine, *arguments):
    result = run_reg(wine, *arguments)
    assert result.returncode == 0, f"reg {arguments[0]} ended with {result.returncode}\n{result.stdout}{result.stderr}"
