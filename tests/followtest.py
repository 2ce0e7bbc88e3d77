"""Helpers for the follow tests: vorn running in the background, its output watched."""
import os
import signal
import subprocess
import tempfile
from contextlib import contextmanager

from vorntest import TempDirTestCase, append, as_user, binary, env, to_bytes, wait_for

# Generous: CI may run these under sanitizers on two busy cores.
TIMEOUT = 60.0


class Follower:
    """vorn started with ARGS, its stdout and stderr going to files read as they grow."""

    def __init__(self, case, args, stdin=subprocess.DEVNULL, user=None, stdout=None,
                 restore_signals=True):
        self.case = case
        fd, self._out_path = tempfile.mkstemp(prefix="out-")
        os.close(fd)
        fd, self._err_path = tempfile.mkstemp(prefix="err-")
        os.close(fd)
        case.addCleanup(os.unlink, self._out_path)
        case.addCleanup(os.unlink, self._err_path)
        out_file = open(self._out_path, "wb") if stdout is None else None
        err_file = open(self._err_path, "wb")
        preexec = as_user(*user) if user else None
        try:
            self.proc = subprocess.Popen(
                ["vorn"] + list(args), executable=binary(), cwd=case.dir, env=env(),
                stdin=stdin, stdout=out_file if stdout is None else stdout,
                stderr=err_file, preexec_fn=preexec, restore_signals=restore_signals)
        finally:
            if out_file:
                out_file.close()
            err_file.close()
        case.addCleanup(self._kill)
        self._out = open(self._out_path, "rb")
        self._err = open(self._err_path, "rb")
        case.addCleanup(self._out.close)
        case.addCleanup(self._err.close)
        self._out_data = bytearray()
        self._err_data = bytearray()

    def _kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    def out(self):
        self._out_data += self._out.read()
        return bytes(self._out_data)

    def err(self):
        self._err_data += self._err.read()
        return bytes(self._err_data)

    def _wait_equal(self, read, expected, what):
        # Stop waiting as soon as the stream can no longer become EXPECTED.
        wait_for(lambda: not expected.startswith(read()) or read() == expected,
                 timeout=TIMEOUT)
        self.case.assertEqual(read(), expected, what)

    def wait_out(self, expected):
        """Waits until the whole standard output is EXPECTED (bytes)."""
        self._wait_equal(self.out, expected, "standard output")

    def wait_err(self, expected):
        """Waits until the whole standard error is EXPECTED (bytes)."""
        self._wait_equal(self.err, expected, "standard error")

    def wait_out_endswith(self, tail):
        wait_for(lambda: self.out().endswith(tail), timeout=TIMEOUT)
        self.case.assertTrue(self.out().endswith(tail), f"output ends with {tail!r}")

    def wait_err_count(self, text, n):
        wait_for(lambda: self.err().count(text) >= n, timeout=TIMEOUT)
        self.case.assertEqual(self.err().count(text), n, f"count of {text!r}")

    @contextmanager
    def paused(self):
        """Stops vorn for the body, so that changes made there meet its next visit whole."""
        os.kill(self.proc.pid, signal.SIGSTOP)
        try:
            wait_for(lambda: _proc_state(self.proc.pid) == "T", timeout=TIMEOUT)
            self.case.assertEqual(_proc_state(self.proc.pid), "T", "vorn stopped")
            yield
        finally:
            os.kill(self.proc.pid, signal.SIGCONT)

    def stop(self):
        """Ends vorn, which never ends by itself here; checks it was still running."""
        self.case.assertIsNone(self.proc.poll(), "vorn still following")
        self.proc.terminate()
        self.case.assertEqual(self.proc.wait(timeout=TIMEOUT), -signal.SIGTERM)

    def finish(self):
        """Waits for vorn to end by itself; returns its status."""
        return self.proc.wait(timeout=TIMEOUT)


def _proc_state(pid):
    with open(f"/proc/{pid}/stat") as fh:
        # The state follows the command name, which is in parentheses.
        return fh.read().rsplit(")", 1)[1].split()[0]


def replace(path, data):
    """Rewrites PATH in place (same inode) with DATA."""
    with open(path, "r+b") as fh:
        fh.truncate(0)
        fh.write(to_bytes(data))


class FollowTestCase(TempDirTestCase):
    def follow(self, args, **kw):
        return Follower(self, args, **kw)

    def tick(self, follower, path, expected_out, header=b""):
        """Appends a marker to PATH and waits for it (after HEADER): vorn has made
        another pass over its inputs. EXPECTED_OUT is the whole output so far; the
        output now expected is returned."""
        self._ticks = getattr(self, "_ticks", 0) + 1
        expected_out += header + f"tick {self._ticks}\n".encode()
        append(path, f"tick {self._ticks}\n")
        follower.wait_out(expected_out)
        return expected_out
