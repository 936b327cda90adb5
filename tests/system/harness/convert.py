"""Runs tests/support/convert.cpp."""

from .programs import host_program, run


def convert(name, inputs):
    """The result of one conversion for each input; None where it fails."""
    lines = run(host_program("convert"), input="".join(f"{name} {data.hex()}\n" for data in inputs), text=True).stdout
    return [None if line == "error" else bytes.fromhex(line) for line in lines.splitlines()]
