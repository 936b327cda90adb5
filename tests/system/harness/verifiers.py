"""The four ways in which a peer's certificate is judged: by our verifier or by Windows, against the system's roots or
against configured ones. Each has a `root` that it trusts and an `intermediate` below that."""

from typing import NamedTuple

WAYS = ["internal", "internal, configured", "platform", "platform, configured"]


class Verdict(NamedTuple):
    status: int
    text: str


GOOD = Verdict(0, "OK")


class Verifier:
    def __init__(self, subject, way, root, intermediate):
        self.subject, self.way, self.root, self.intermediate = subject, way, root, intermediate
        self.is_internal, self.is_configured = way.startswith("internal"), way.endswith("configured")

    def __call__(self, *sent, host="localhost", flags=0, revocation=0, trusted=None, files="", excluded=""):
        """`sent` are identities or bytes."""
        if trusted is None:
            trusted = self.root.pem if self.is_configured else ""
        command = self.subject.attempt.internal if self.is_internal else self.subject.attempt.platform
        encoded = [getattr(item, "der", item) for item in sent]
        status, _, values = command(host, flags, revocation, trusted, files, excluded, *encoded)
        return Verdict(status & 0xFFFFFFFF, b"".join(values).decode())
