"""Keys, ECDSA and ECDH on every Weierstrass curve that a key can have, against OpenSSL."""

import os

import pytest
from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import ec, utils
from cryptography.hazmat.primitives.serialization import Encoding, PublicFormat

from harness.programs import host_program, run, windows_program

BRAINPOOL = [f"brainpoolP{bits}{kind}1" for bits in (160, 192, 224, 256, 320, 384, 512) for kind in "rt"]
OIDS = {
    "secp256r1": "1.2.840.10045.3.1.7",
    "secp384r1": "1.3.132.0.34",
    "secp521r1": "1.3.132.0.35",
    "secp160k1": "1.3.132.0.9",
    "secp192k1": "1.3.132.0.31",
    "secp224k1": "1.3.132.0.32",
    "secp256k1": "1.3.132.0.10",
} | {name: f"1.3.36.3.3.2.8.1.1.{number}" for number, name in enumerate(BRAINPOOL, 1)}

# One hash that no order is shorter than, and one that nearly all must cut.
HASHES = [hashes.SHA1(), hashes.SHA512()]


def named_curve(name):
    """OpenSSL knows more curves than its Python binding has classes for."""
    bits = int("".join(filter(str.isdigit, name[:-1])))
    return type(name, (ec.EllipticCurve,), {"name": name, "key_size": bits})


@pytest.fixture(autouse=True)
def all_curves(monkeypatch):
    for name in OIDS.keys() - ec._CURVE_TYPES.keys():
        monkeypatch.setitem(ec._CURVE_TYPES, name, named_curve(name))


def point(key, form):
    return key.public_key().public_bytes(Encoding.X962, form)


class Peer:
    def __init__(self, name, algorithm):
        self.name = name
        self.key = ec.generate_private_key(named_curve(name)())
        self.hash = os.urandom(algorithm.digest_size)
        self.ecdsa = ec.ECDSA(utils.Prehashed(algorithm))

    def request(self):
        fields = point(self.key, PublicFormat.CompressedPoint), self.hash, self.key.sign(self.hash, self.ecdsa)
        return " ".join([OIDS[self.name], *map(bytes.hex, fields)]) + "\n"

    def check(self, answer):
        d, uncompressed, compressed, signature, secret, valid = map(bytes.fromhex, answer.split())
        theirs = ec.derive_private_key(int.from_bytes(d, "big"), self.key.curve)
        assert valid == b"\1", self.name
        assert uncompressed == point(theirs, PublicFormat.UncompressedPoint), self.name
        assert compressed == point(theirs, PublicFormat.CompressedPoint), self.name
        assert secret == self.key.exchange(ec.ECDH(), theirs.public_key()), self.name
        assert len(signature) == 2 * len(d), self.name
        r, s = (int.from_bytes(half, "big") for half in (signature[: len(d)], signature[len(d) :]))
        theirs.public_key().verify(utils.encode_dss_signature(r, s), self.hash, self.ecdsa)


@pytest.mark.parametrize("build", ["host", "windows"])
def test_every_curve_works_both_ways_with_openssl(build, wine):
    peers = [Peer(name, algorithm) for name in OIDS for algorithm in HASHES]
    command = [host_program("ec_exchange")] if build == "host" else wine.command(windows_program("ec_exchange"))
    answers = run(*command, input="".join(peer.request() for peer in peers), text=True).stdout.splitlines()
    for peer, answer in zip(peers, answers, strict=True):
        peer.check(answer)
