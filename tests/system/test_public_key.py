"""Big numbers against Python's integers; RSA, DSA and the Diffie-Hellman groups against OpenSSL."""

import hashlib
import itertools
import math
import random
import subprocess
from functools import cache

import pytest
from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric import dsa, rsa

from harness.programs import host_program, run, tool, windows_program

OWN, PLATFORM = "0", "1"
NO_INVERSE, BAD_MODULUS, NEGATIVE_POWER = 2002, 2003, 2004
TRUE, FALSE = b"\1", b"\0"


def signed(number):
    return number.to_bytes((~number if number < 0 else number).bit_length() // 8 + 1, "big", signed=True)


class Calculator:
    """pk_calculator. A word is a text, bytes, or an integer, which travels in two's complement."""

    def __init__(self, command):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def attempt(self, *words):
        words = [signed(word) if isinstance(word, int) else word for word in words]
        print(*((word.hex() if isinstance(word, bytes) else word) or "-" for word in words), file=self.process.stdin)
        self.process.stdin.flush()
        status, *results = self.process.stdout.readline().split()
        return int(status), [bytes.fromhex(result.strip("-")) for result in results]

    def __call__(self, *words):
        status, results = self.attempt(*words)
        assert status == 0, words
        return results[0] if len(results) == 1 else results

    def numbers(self, *words):
        return [int.from_bytes(result, "big") for result in self(*words)]

    def expect(self, expected, *words):
        assert self.attempt(*words) == (0, [signed(number) for number in expected]), words

    def close(self):
        self.process.communicate(timeout=60)
        assert self.process.returncode == 0


@pytest.fixture(scope="module")
def windows(wine):
    calculator = Calculator(wine.command(windows_program("pk_calculator")))
    yield calculator
    calculator.close()


@pytest.fixture(scope="module", params=["host", "windows"])
def ours(request):
    if request.param == "windows":
        yield request.getfixturevalue("windows")
        return
    calculator = Calculator([host_program("pk_calculator")])
    yield calculator
    calculator.close()


def openssl(*arguments, input=b""):
    return run(tool("openssl"), *arguments, input=input).stdout


# Big numbers.

EDGE_LIMBS = [0, 1, 2**31, 2**31 - 1, 2**32 - 1]

# Knuth's division must add the divisor back for the first two; then carries that run through whole limbs.
SPECIAL_PAIRS = [
    (0x7FFFFFFF_80000000_00000000_00000000, 0x80000000_00000000_00000001),
    (0x80000000_00000000_00000003, 0x20000000_00000000_00000001),
    *itertools.product([0, 1, -1, -7, -128, -129, 2**32, -(2**32), 2**64 - 1, -(2**64)], [0, 1, 2, -2, 7, 2**32]),
]


def operand_pairs():
    draw = random.Random(8)

    def operand():
        limbs = [draw.choice([*EDGE_LIMBS, draw.getrandbits(32)]) for _ in range(draw.randrange(9))]
        return draw.choice([1, 1, -1]) * sum(limb << 32 * place for place, limb in enumerate(limbs))

    for a, b in SPECIAL_PAIRS + [(operand(), operand()) for _ in range(400)]:
        yield a, b, operand(), draw.randrange(300)


def test_arithmetic_agrees_with_python(ours):
    for a, b, _, bit in operand_pairs():
        quotient = 0 if b == 0 else abs(a) // abs(b) * (1 if (a < 0) == (b < 0) else -1)
        remainder = 0 if b == 0 else a - quotient * b
        for command, result in {"add": a + b, "sub": a - b, "mul": a * b, "div": quotient, "rem": remainder}.items():
            ours.expect([result], command, a, b)
        for command, count, result in [("left", bit, a << bit), ("right", bit, a >> bit), ("left", -bit, a >> bit)]:
            ours.expect([result], command, a, str(count))
        ours.expect([a ** (bit % 7)], "pow", a, str(bit % 7))
        length, lowest = (~a if a < 0 else a).bit_length(), (a & -a).bit_length() - 1
        facts = [a * a, (a > b) - (a < b), length, lowest, a >> bit & 1, a >> bit // 32 * 32 & 2**32 - 1]
        ours.expect(facts, "describe", a, b, str(bit))
    assert ours.attempt("pow", 2, "-1")[0] == NEGATIVE_POWER


def test_modular_arithmetic_agrees_with_python(ours):
    for a, modulus, exponent, _ in operand_pairs():
        for words, power in [(("mod", a), 1), (("inverse", a), -1), (("modpow", a, exponent), exponent)]:
            if modulus < 1:
                assert ours.attempt(*words, modulus)[0] == BAD_MODULUS
            elif power < 0 and math.gcd(a, modulus) != 1:
                assert ours.attempt(*words, modulus)[0] == NO_INVERSE
            else:
                ours.expect([pow(a, power, modulus)], *words, modulus)
    # Each size narrows the window of exponent bits; the last is beyond the fixed-width numbers.
    for bits in (4096, 8192, 12288, 12289):
        modulus = 2**bits - 12345
        ours.expect([pow(3**9000, 2**70 - 99, modulus)], "modpow", 3**9000, 2**70 - 99, modulus)


def test_digits_in_every_radix(ours):
    for radix in range(2, 33):
        digits = "00" + "0123456789aBcDeFgHiJkLmNoPqRsTuV"[:radix][::-1] * 9
        ours.expect([-int(digits, radix)], "parse", digits, str(radix), "-1")
    ours.expect([0], "parse", "11", "33", "1")


def test_diffie_hellman_groups_are_the_published_ones(ours):
    oakley, *named, export = ours.numbers("groups")
    names = [f"modp_{bits}" for bits in (1536, 2048, 3072, 4096, 6144, 8192)]
    names += [f"ffdhe{bits}" for bits in (2048, 3072, 4096, 6144, 8192)]
    for prime, name in zip(named, names, strict=True):
        parameters = openssl("genpkey", "-genparam", "-algorithm", "DH", "-pkeyopt", f"group:{name}")
        assert f":{prime:X}\n" in openssl("asn1parse", input=parameters).decode(), name
    for prime, bits in [(oakley, 1024), (export, 512)]:
        assert prime.bit_length() == bits
        assert openssl("prime", prime, prime // 2).count(b" is prime") == 2
    x, peer = 3**600, 5**400
    ours.expect([pow(2, x, oakley), pow(peer, x, oakley)], "agree", oakley, x, peer)
    assert ours.attempt("agree", 2**16385 - 1, x, peer)[0] == 1206


# RSA and DSA.


class Peer:
    """`openssl pkeyutl` with one key. Options are its -pkeyopt settings."""

    def __init__(self, key, folder):
        self.key, self.signature = folder / "key.pem", folder / "signature"
        formats = serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8, serialization.NoEncryption()
        self.key.write_bytes(key.private_bytes(*formats))

    def __call__(self, operation, data, options, *more):
        settings = [word for name, value in options.items() for word in ("-pkeyopt", f"{name}:{value}")]
        return openssl("pkeyutl", f"-{operation}", "-inkey", self.key, *settings, *more, input=data)

    def verify(self, digest, signature, options):
        self.signature.write_bytes(signature)
        self("verify", digest, options, "-sigfile", self.signature)

    def check(self):
        assert b"Key is valid" in openssl("pkey", "-check", "-noout", "-in", self.key)


def new_prime(bits, e):
    """Its two top bits are set, so a product has exactly as many bits as its factors together."""
    while True:
        prime = int(openssl("prime", "-generate", "-bits", bits))
        if prime >> bits - 2 == 3 and prime % e != 1:
            return prime


@cache
def rsa_parts(p_bits, q_bits, e=65537):
    p, q = new_prime(p_bits, e), new_prime(q_bits, e)
    d = pow(e, -1, math.lcm(p - 1, q - 1))
    return e, p * q, p, q, d % (p - 1), d % (q - 1), pow(q, -1, p), d


def rsa_peer(parts, folder):
    e, n, p, q, dp, dq, q_inverse, d = parts
    return Peer(rsa.RSAPrivateNumbers(p, q, d, dp, dq, q_inverse, rsa.RSAPublicNumbers(e, n)).private_key(), folder)


def exchange_signatures(ours, peer, padding, name, salt=-1):
    digest = hashlib.new(name, b"abc").digest()
    options = {"rsa_padding_mode": padding, "digest": name}
    if padding == "pss":
        options["rsa_pss_saltlen"] = len(digest) if salt < 0 else salt
    scheme = padding, name, str(salt)
    peer.verify(digest, ours("rsa-sign", *scheme, digest), options)
    signature = peer("sign", digest, options)
    assert ours("rsa-verify", *scheme, digest, signature) == TRUE
    assert ours.attempt("rsa-verify", *scheme, digest[::-1], signature) in [(0, [FALSE]), (1119, [])]


def exchange_messages(ours, peer, padding, name="", mask_name="", label=b""):
    options = dict(rsa_padding_mode=padding, rsa_oaep_md=name, rsa_mgf1_md=mask_name, rsa_oaep_label=label.hex())
    options = {option: value for option, value in options.items() if value}
    scheme, message = (padding, name, mask_name, label), b"\0\1 a secret\0"
    assert peer("decrypt", ours("rsa-encrypt", *scheme, message), options) == message
    assert ours("rsa-decrypt", *scheme, peer("encrypt", message, options)) == message


RSA_KEYS = {
    "1024": (512, 512),
    "2047": (1024, 1023),
    "2049": (1025, 1024),
    "4096": (2048, 2048),
    "e=3": (512, 512, 3),
    "long p": (1088, 960),
    "long q": (448, 576),
}


@pytest.mark.parametrize("key", RSA_KEYS)
def test_rsa_works_both_ways_with_openssl(ours, key, tmp_path):
    parts = rsa_parts(*RSA_KEYS[key])
    peer = rsa_peer(parts, tmp_path)
    ours("rsa-key", *parts, OWN)
    exchange_signatures(ours, peer, "pkcs1", "sha256")
    exchange_signatures(ours, peer, "pss", "sha256")
    exchange_messages(ours, peer, "pkcs1")
    exchange_messages(ours, peer, "oaep")


def test_rsa_paddings_with_every_hash(ours, tmp_path):
    parts = rsa_parts(512, 512)
    peer = rsa_peer(parts, tmp_path)
    ours("rsa-key", *parts[:4], "", "", "", parts[-1], OWN)
    for name in ("md5", "sha1", "sha224", "sha384", "sha512", "ripemd160"):
        exchange_signatures(ours, peer, "pkcs1", name)
    for salt in (0, 1, 128 - 32 - 2):
        exchange_signatures(ours, peer, "pss", "sha256", salt)
    for name, mask_name, label in [("sha256", "sha1", b"label"), ("md5", "sha384", b""), ("ripemd160", "sha1", b"")]:
        exchange_messages(ours, peer, "oaep", name, mask_name, label)
    digest = bytes(range(36))
    signature = peer("sign", digest, {"digest": "md5-sha1"})
    for name in ("MD5SHA1", "RAW"):
        assert ours("rsa-sign", "pkcs1", name, "0", digest) == signature
        assert ours("rsa-verify", "pkcs1", name, "0", digest, signature) == TRUE


def test_rsa_with_a_third_prime_falls_back_on_the_private_exponent(ours):
    e, _, p, q, dp, dq, q_inverse, _ = rsa_parts(512, 512)
    r = new_prime(256, e)
    n, d, digest = p * q * r, pow(e, -1, math.lcm(p - 1, q - 1, r - 1)), bytes(range(20))
    ours("rsa-key", e, n, p, q, dp, dq, q_inverse, d, OWN)
    assert ours("rsa-verify", "pkcs1", "", "0", digest, ours("rsa-sign", "pkcs1", "", "0", digest)) == TRUE
    ours("rsa-key", e, n, p, q, dp, dq, q_inverse, "", OWN)
    assert ours.attempt("rsa-sign", "pkcs1", "", "0", digest)[0] == 1111


def test_platform_rsa_and_its_blob_agree_with_openssl(windows, tmp_path):
    parts = rsa_parts(1024, 1024)
    peer = rsa_peer(parts, tmp_path)
    windows("rsa-key", *parts, PLATFORM)
    for name in ("sha1", "sha256", "sha512"):
        exchange_signatures(windows, peer, "pkcs1", name)
    assert peer("decrypt", windows("rsa-encrypt", "pkcs1", "", "", "", b"secret"), {}) == b"secret"
    assert windows("rsa-blob") == openssl("rsa", "-in", peer.key, "-outform", "MSBLOB")


@pytest.mark.parametrize("sizes", [(500, 500), (501, 500), (1024, 1024)], ids=lambda sizes: str(sum(sizes)))
def test_keys_of_any_length_sign_through_both_platform_interfaces(windows, sizes, tmp_path):
    parts = rsa_parts(*sizes)
    peer = rsa_peer(parts, tmp_path)
    windows("rsa-key", *parts, PLATFORM)
    exchange_signatures(windows, peer, "pkcs1", "sha256")
    exchange_signatures(windows, peer, "pss", "sha256")
    digest = hashlib.sha256(b"abc").digest()
    bits, signature = windows("rsa-capi-sign", "sha256", digest)
    peer.verify(digest, signature, {"rsa_padding_mode": "pkcs1", "digest": "sha256"})
    # CryptoAPI takes a bit length in whole bytes only, where openssl writes the modulus's exact bits.
    whole_bytes = (sum(sizes) + 7) // 8 * 8
    assert int.from_bytes(bits, "big") == whole_bytes
    blob = bytearray(openssl("rsa", "-in", peer.key, "-outform", "MSBLOB"))
    blob[12:16] = whole_bytes.to_bytes(4, "little")
    assert windows("rsa-blob") == blob


@pytest.mark.parametrize("bits", [520, 1024])
def test_generated_rsa_keys_pass_the_check(ours, bits, tmp_path):
    e, n, p, q, *_ = parts = ours.numbers("rsa-generate", str(bits))
    assert (e, n.bit_length(), p.bit_length()) == (65537, bits, bits // 2) and p > q
    rsa_peer(parts, tmp_path).check()


@cache
def dsa_parts(p_bits, q_bits):
    sizes = "-pkeyopt", f"dsa_paramgen_bits:{p_bits}", "-pkeyopt", f"dsa_paramgen_q_bits:{q_bits}"
    listing = openssl("asn1parse", input=openssl("genpkey", "-genparam", "-algorithm", "DSA", *sizes))
    p, q, g = (int(line.rpartition(b":")[2], 16) for line in listing.splitlines()[1:])
    x = random.randrange(1, q)
    return p, q, g, pow(g, x, p), x


def dsa_peer(parts, folder):
    p, q, g, y, x = parts
    public = dsa.DSAPublicNumbers(y, dsa.DSAParameterNumbers(p, q, g))
    return Peer(dsa.DSAPrivateNumbers(x, public).private_key(), folder)


@pytest.mark.parametrize("sizes", [(1024, 160), (1024, 224), (2048, 224), (2048, 256)], ids=str)
def test_dsa_works_both_ways_with_openssl(ours, sizes, tmp_path):
    parts = dsa_parts(*sizes)
    peer = dsa_peer(parts, tmp_path)
    ours("dsa-key", *parts, OWN)
    for name in ("sha1", "sha256"):
        digest = hashlib.new(name, b"abc").digest()
        peer.verify(digest, ours("dsa-sign", digest), {})
        signature = peer("sign", digest, {})
        assert ours("dsa-verify", digest, signature) == TRUE
        assert ours("dsa-verify", digest[::-1], signature) == FALSE


def test_generated_dsa_keys_pass_the_check(ours, tmp_path):
    p, q, *_ = parts = ours.numbers("dsa-generate", "1024")
    assert (p.bit_length(), q.bit_length()) == (1024, 160)
    dsa_peer(parts, tmp_path).check()
