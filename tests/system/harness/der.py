"""Certificates edited below their signature and signed again, as only a careless or hostile CA would issue them.

    edited = resigned(pki.issue("localhost"), pki.intermediate, lambda fields: fields + [(0xA4, b"")])

The fields of the signed part are (tag, content) pairs. Lengths of up to 2**32 - 1 bytes are written and read.
"""

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import padding

BOOLEAN, INTEGER, BIT_STRING, OCTET_STRING, NULL, OID, UTC_TIME, GENERALIZED_TIME, SEQUENCE = 1, 2, 3, 4, 5, 6, 23, 24, 0x30
EXTENSIONS = 0xA3


def element(tag, content):
    size = len(content)
    if size < 0x80:
        return bytes([tag, size]) + content
    digits = size.to_bytes((size.bit_length() + 7) // 8, "big")
    return bytes([tag, 0x80 | len(digits)]) + digits + content


def elements(data):
    """The (tag, content) of each element in a row of them."""
    items = []
    while data:
        size, start = data[1], 2
        if size & 0x80:
            start += size & 0x7F
            size = int.from_bytes(data[2:start], "big")
        items.append((data[0], data[start : start + size]))
        data = data[start + size :]
    return items


def encode(items):
    return b"".join(element(tag, content) for tag, content in items)


# AlgorithmIdentifiers of RSA with SHA-256 and with SHA-384, each with the NULL parameters that RFC 4055 asks for.
SHA256_RSA, SHA384_RSA = (bytes.fromhex(f"300d06092a864886f70d0101{last}0500") for last in ("0b", "0c"))


def resigned(identity, issuer, edit=lambda fields: fields, *, outer=None, hash=hashes.SHA256()):
    """The DER of `identity`'s certificate with the fields of its signed part passed through `edit`, signed anew with
    `issuer`'s RSA key. `outer` replaces the signature algorithm that is written outside the signed part."""
    ((_, body),) = elements(identity.der)
    (_, signed), (_, named), _ = elements(body)
    signed = element(SEQUENCE, encode(edit(elements(signed))))
    signature = issuer.key.sign(signed, padding.PKCS1v15(), hash)
    return element(SEQUENCE, signed + (outer or element(SEQUENCE, named)) + element(BIT_STRING, b"\0" + signature))


def with_extensions(change):
    """An edit of the extensions, each the whole DER of one, of a certificate whose last field holds them."""

    def edit(fields):
        assert fields[-1][0] == EXTENSIONS
        ((_, row),) = elements(fields[-1][1])
        listed = [element(tag, content) for tag, content in elements(row)]
        return fields[:-1] + [(EXTENSIONS, element(SEQUENCE, b"".join(change(listed))))]

    return edit


def with_extension_value(oid, value):
    """An edit that gives the extension of this OID, in DER content, this value in hexadecimal, whether it reads or not."""
    identifier = element(OID, oid)
    replacement = element(SEQUENCE, identifier + element(OCTET_STRING, bytes.fromhex(value)))
    return with_extensions(lambda listed: [replacement if entry[2:].startswith(identifier) else entry for entry in listed])


SUBJECT_ALT_NAME, NAME_CONSTRAINTS = b"\x55\x1d\x11", b"\x55\x1d\x1e"
