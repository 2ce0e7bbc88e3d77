"""Helpers for the fault-injection tests: the LD_PRELOAD interposer and background runs."""
import os
import signal
import unittest

import vorntest
from vorntest import run, wait_for

FAILINJECT = os.environ.get("VORN_FAILINJECT")
LAUNCH_EMPTY_ARGV = os.environ.get("VORN_LAUNCH_EMPTY_ARGV")

EIO = "Input/output error"


def require_interposer(test):
    """Skips TEST (a class or function) when the interposer was not built."""
    return unittest.skipUnless(FAILINJECT and os.path.exists(FAILINJECT),
                               "VORN_FAILINJECT does not name the built interposer")(test)


class Injection:
    """Rules for the interposer, with a log of the failures it really injected."""

    def __init__(self, log_path, rules, **extra):
        self.log_path = log_path
        self.env = {"LD_PRELOAD": FAILINJECT, "FAILINJECT": rules,
                    "FAILINJECT_LOG": log_path, **extra}

    def injected(self):
        """The lines of the log: one per failure injected so far."""
        try:
            with open(self.log_path) as fh:
                return fh.read().splitlines()
        except FileNotFoundError:
            return []


@require_interposer
class FaultTestCase(vorntest.TempDirTestCase):
    """A temporary directory holding file a with three lines, and injected runs."""

    def setUp(self):
        super().setUp()
        self.a = self.write("a", "1\n2\n3\n")
        self.n_runs = 0

    def inject(self, rules):
        # A log of its own for every run, so that subtests do not add up.
        self.n_runs += 1
        return Injection(self.path(f"inject{self.n_runs}.log"), rules)

    def run_injected(self, args, rules, **kw):
        """Runs vorn in the directory with RULES; returns (status, stdout, stderr, log)."""
        inj = self.inject(rules)
        status, out, err = run(args, extra_env=inj.env, cwd=self.dir, **kw)
        return status, out, err, inj.injected()


class Background(vorntest.Background):
    """vorn running in the background, its output going to files that tests poll."""

    def __init__(self, dirpath, args, extra_env=None, preexec_fn=None):
        super().__init__(args, dirpath, extra_env=extra_env, cwd=dirpath,
                         preexec_fn=preexec_fn)

    def wait_out(self, predicate, timeout=30.0):
        """Waits until PREDICATE(stdout bytes) holds or the process ends; returns it."""
        return wait_for(lambda: predicate(self.out()) or self.proc.poll() is not None,
                        timeout) and predicate(self.out())

    def wait_err(self, predicate, timeout=30.0):
        return wait_for(lambda: predicate(self.err()) or self.proc.poll() is not None,
                        timeout) and predicate(self.err())

    def stop(self):
        """Ends the process if it still runs; returns its status."""
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
        return self.proc.wait(30)
