"""The framework's encodings, calendar and gzip output against Python's and gzip's own."""

import base64
import itertools
import random
import urllib.parse
from datetime import datetime, timedelta

import pytest

from harness.convert import convert
from harness.programs import run, tool


def strictly(data, source, target):
    try:
        return data.decode(source).encode(target)
    except UnicodeError:
        return None


def sequences(units, longest):
    return [b"".join(parts) for n in range(longest + 1) for parts in itertools.product(units, repeat=n)]


RANDOM = random.Random(1)
BYTES = [RANDOM.randbytes(n) for n in range(200)]
UTF8_EDGES = sequences([bytes([b]) for b in bytes.fromhex("00 7f 80 8f 90 9f a0 bf c1 c2 e0 ed ef f0 f4 f8")], 4)
UTF16_EDGES = sequences([u.to_bytes(2, "big") for u in (0, 0x80, 0x800, 0xD7FF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xE000)], 3)
LABELS = [("ü" + "".join(RANDOM.choices("aZ-9éяね漢😀\U0010ffff", k=n))).encode() for n in range(60)]


@pytest.mark.parametrize(
    "name, inputs, peer",
    [
        ("base64", BYTES, base64.b64encode),
        ("base64url", BYTES, lambda data: base64.urlsafe_b64encode(data).rstrip(b"=")),
        ("percent", BYTES, lambda data: urllib.parse.quote(data, safe="").encode()),
        ("idna", LABELS, lambda label: b"xn--" + label.decode().encode("punycode")),
        ("to-utf16", UTF8_EDGES, lambda data: strictly(data, "utf-8", "utf-16-le")),
        ("from-utf16", UTF16_EDGES, lambda data: strictly(data, "utf-16-be", "utf-8")),
    ],
    ids=lambda value: value if isinstance(value, str) else "",
)
def test_encoding_agrees_with_python(name, inputs, peer):
    assert [data for data, ours in zip(inputs, convert(name, inputs), strict=True) if ours != peer(data)] == []


def test_dates_agree_with_python():
    times = [0, -1, 951782400000, 4107542400000] + [RANDOM.randrange(-11644473600000, 253402300800000) for _ in range(2000)]
    dates = [datetime(1970, 1, 1) + timedelta(milliseconds=time) for time in times]
    texts = [f"{date:%a} {date.isoformat(' ', 'milliseconds')}".encode() for date in dates]
    numbers = [b"%d" % time for time in times]
    assert convert("write-date", numbers) == texts
    assert convert("read-date", texts) == numbers
    assert convert("read-date", [b"Mon 2100-02-29 00:00:00.000", b"Mon 2024-04-31 00:00:00.000"]) == [None, None]


def test_gzip_reads_what_we_compress():
    inputs = [b"", b"".join(BYTES) * 40]
    for data, packed in zip(inputs, convert("gzip", inputs), strict=True):
        run(tool("gzip"), "-t", input=packed)
        assert run(tool("gzip"), "-d", input=packed).stdout == data
