"""Helpers for the command-line tests: background runs, dead processes, raw runs."""
import subprocess

import vorntest
from vorntest import wait_for

TRY_HELP = b"Try 'vorn --help' for more information.\n"


def dead_pid():
    """The process ID of a child that has already exited and been reaped."""
    p = subprocess.Popen(["true"])
    p.wait()
    return p.pid


def lines(first, last):
    """The text of the numbered lines FIRST to LAST, one per line, as bytes."""
    return "".join(f"{i}\n" for i in range(first, last + 1)).encode()


class Background(vorntest.Background):
    """vorn started in the background with its output going to files in DIRECTORY."""

    def wait_out(self, expected, timeout=30.0):
        """Waits until the output is at least as long as EXPECTED; returns the output."""
        wait_for(lambda: len(self.out()) >= len(expected) or self.proc.poll() is not None,
                 timeout)
        return self.out()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()


def append(path, data):
    with open(path, "ab") as fh:
        fh.write(data)
