"""The Python end of the test driver, a 32-bit program that holds library objects and runs commands on them.

    tcp = driver.new("tcp")                      # a kind that a file of tests/support/driver/ registers
    tcp.connect("localhost", port)               # one of its commands; fails the test unless the status is 0
    assert tcp.attempt.connect("", 1).status == 102
    tcp.on("data", "disconnect")                 # runs a command inside every later event of that name
    assert tcp.events("disconnected") == [Event("disconnected", [b"0", b"OK"])]

Arguments are bytes, texts, numbers or truth values; results are always bytes. Inside the driver, the names
"ipv4.test", "ipv6.test" and "dual.test" resolve to 127.0.0.1, to ::1 and to both.
"""

import struct
import subprocess
import threading
from typing import NamedTuple

HANG_SECONDS = 180


class Result(NamedTuple):
    status: int
    error: str
    values: list


class Event(NamedTuple):
    name: str
    values: list


def encode(fields):
    """A message is a count of fields, then each field behind its length."""
    fields = [f if isinstance(f, bytes) else f.encode() if isinstance(f, str) else b"%d" % f for f in fields]
    return struct.pack("<I", len(fields)) + b"".join(struct.pack("<I", len(f)) + f for f in fields)


def decode(read):
    def number():
        word = read(4)
        assert len(word) == 4, "the driver crashed or hung"
        return struct.unpack("<I", word)[0]

    return [read(number()) for _ in range(number())]


class Driver:
    def __init__(self, command, **options):
        self._start = lambda: subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, **options)
        self.process = self._start()
        self.subjects = []

    def call(self, *fields):
        watchdog = threading.Timer(HANG_SECONDS, self.process.kill)
        watchdog.start()
        try:
            self.process.stdin.write(encode(fields))
            self.process.stdin.flush()
            status, error, *values = decode(self.process.stdout.read)
        except BaseException:
            self.process.kill()
            self.process.wait()
            raise
        finally:
            watchdog.cancel()
        return Result(int(status), error.decode("latin-1"), values)

    def new(self, kind, *settings):
        """A fresh object of that kind, with the Config requests applied."""
        subject = Subject(self, self.call("new", kind).values[0])
        self.subjects.append(subject)
        for setting in settings:
            subject.config(setting)
        return subject

    def delete_all(self):
        """Destroys every object. A driver that has died is replaced, so that only one test fails."""
        if self.process.poll() is not None:
            self.process, self.subjects = self._start(), []
        while self.subjects:
            self.call("delete", self.subjects.pop().handle)

    def close(self):
        self.process.communicate(timeout=HANG_SECONDS)
        assert self.process.returncode == 0


class Attempts:
    """A subject's commands, each giving its whole Result whatever the status."""

    def __init__(self, subject):
        self._subject = subject

    def __getattr__(self, command):
        return lambda *arguments: self._subject.driver.call("run", self._subject.handle, command, *arguments)


class Subject:
    """An object inside the driver. A command gives its only value, or else the list of its values."""

    def __init__(self, driver, handle):
        self.driver, self.handle = driver, handle
        self.attempt = Attempts(self)

    def __getattr__(self, command):
        def run(*arguments):
            status, error, values = getattr(self.attempt, command)(*arguments)
            assert status == 0, f"{command} failed with {status}: {error}"
            return values[0] if len(values) == 1 else values

        return run

    def config(self, request):
        return self.__getattr__("config")(request).decode("latin-1")

    def events(self, *names):
        """The events so far, or those of the given names. The command `forget_events` starts afresh."""
        values = self.attempt.events().values
        events = []
        while values:
            name, count = values[0].decode(), int(values[1])
            events.append(Event(name, values[2 : 2 + count]))
            del values[: 2 + count]
        return [event for event in events if not names or event.name in names]
