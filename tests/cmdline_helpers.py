"""Helpers for the command-line tests: background runs, dead processes, raw runs."""
import os
import subprocess

from vorntest import binary, env, wait_for

TRY_HELP = b"Try 'vorn --help' for more information.\n"


def dead_pid():
    """The process ID of a child that has already exited and been reaped."""
    p = subprocess.Popen(["true"])
    p.wait()
    return p.pid


def lines(first, last):
    """The text of the numbered lines FIRST to LAST, one per line, as bytes."""
    return "".join(f"{i}\n" for i in range(first, last + 1)).encode()


class Background:
    """vorn started in the background with its output going to files in DIRECTORY."""

    def __init__(self, args, directory, stdin=subprocess.DEVNULL, extra_env=None,
                 argv0="vorn"):
        self.out_path = os.path.join(directory, "bg.out")
        self.err_path = os.path.join(directory, "bg.err")
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.proc = subprocess.Popen([argv0] + list(args), executable=binary(),
                                         stdin=stdin, stdout=out, stderr=err,
                                         env=env(**(extra_env or {})))

    def out(self):
        with open(self.out_path, "rb") as fh:
            return fh.read()

    def err(self):
        with open(self.err_path, "rb") as fh:
            return fh.read()

    def wait_out(self, expected, timeout=30.0):
        """Waits until the output is at least as long as EXPECTED; returns the output."""
        wait_for(lambda: len(self.out()) >= len(expected) or self.proc.poll() is not None,
                 timeout)
        return self.out()

    def running(self):
        return self.proc.poll() is None

    def wait_exit(self, timeout=30.0):
        """The exit status, or None when the program is still running after TIMEOUT."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()


def append(path, data):
    with open(path, "ab") as fh:
        fh.write(data)
