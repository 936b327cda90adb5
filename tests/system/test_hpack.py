"""Header compression, against published stories and Python's hpack."""

import json
import os
import random
from pathlib import Path

import hpack
import pytest
from harness.convert import convert


def packed(fields):
    return b"".join(len(text).to_bytes(2, "big") + text for field in fields for text in field)


def random_blocks():
    """Lists of fields that repeat, hold every byte, and now and then outgrow the table."""
    chance = random.Random(1)
    names = [b"secret", b"cookie", b":path", *(chance.randbytes(size) for size in range(1, 20))]
    values = [b"", b"/", bytes(range(256)), b"v" * 5000, *(chance.randbytes(size) for size in range(1, 200, 7))]
    return [[(chance.choice(names), chance.choice(values)) for _ in range(chance.randrange(1, 12))] for _ in range(150)]


@pytest.mark.skipif("TAMBLE_VECTORS" not in os.environ, reason="TAMBLE_VECTORS is not set")
def test_the_stories_decode():
    stories = list(Path(os.environ["TAMBLE_VECTORS"], "hpack").glob("*/story_*.json"))
    assert stories
    for story in stories:
        cases = json.loads(story.read_text())["cases"]
        fields = [[(n.encode(), v.encode()) for header in case["headers"] for n, v in header.items()] for case in cases]
        wires = [bytes.fromhex(case["wire"]) for case in cases]
        assert convert("from-hpack", wires) == list(map(packed, fields)), story


def test_we_decode_what_python_encodes():
    blocks, encoder = random_blocks(), hpack.Encoder()
    assert convert("from-hpack", map(encoder.encode, blocks)) == list(map(packed, blocks))


def test_python_decodes_what_we_encode_as_the_limit_changes():
    blocks, decoder = random_blocks(), hpack.Decoder()
    limits = [(4096, 300, 0, 4096, 2000)[index // 30] for index in range(len(blocks))]
    wires = convert("to-hpack", [limit.to_bytes(2, "big") + packed(block) for limit, block in zip(limits, blocks)])
    for limit, block, wire in zip(limits, blocks, wires):
        decoder.max_allowed_table_size = limit
        assert decoder.decode(wire, raw=True) == block
        assert b"secret" not in dict(decoder.header_table.dynamic_entries)
