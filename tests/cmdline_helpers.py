"""Helpers for the command-line tests: the pointer to --help and background runs."""
import vorntest
from vorntest import wait_for

TRY_HELP = b"Try 'vorn --help' for more information.\n"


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
