"""docs/status-codes.md names the constants that the code gives each number."""

import re

from harness.programs import ROOT

DEFINITION = re.compile(
    r"constexpr (?:Status|uint32_t) (k\w+)\s*(?:\{(?:StatusArea::\w+, )?|=\s*(?:\w+\()?)(?:static_cast<int32_t>\()?(-?(?:0x[0-9A-Fa-f]+|\d+))[)};]"
)


def number(text):
    value = int(text, 0)
    return value - 2**32 if value >= 2**31 else value


def test_each_constant_named_has_a_number_of_its_row():
    defined = {}
    for source in (ROOT / "src").rglob("*"):
        if source.suffix in (".h", ".cpp"):
            for name, value in DEFINITION.findall(source.read_text()):
                defined.setdefault(name, set()).add(number(value))

    faults, rows = [], 0
    for line in (ROOT / "docs/status-codes.md").read_text().splitlines():
        cells = line.strip("| ").split(" | ")
        if not re.fullmatch(r"-?(?:0x[0-9A-Fa-f]+|\d+)(?:(?:, | to )-?(?:0x[0-9A-Fa-f]+|\d+))*", cells[0]):
            continue
        rows += 1
        numbers = {number(code) for code in re.findall(r"-?(?:0x[0-9A-Fa-f]+|\d+)", cells[0])}
        for name in re.findall(r"`(k\w+)`", " ".join(cells[1:-1])):
            if not defined.get(name, set()) & numbers:
                faults.append(f"{name} is not {cells[0]}")
    assert rows > 150 and not faults
