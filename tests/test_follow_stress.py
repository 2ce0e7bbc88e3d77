"""Following under load: nothing written is lost or written twice while a writer keeps
appending, rotates the log, or copies and truncates it."""
import os
import random
import shutil
import time
import unittest

from followtest import FollowTestCase


def numbered(first, count):
    return b"".join(b"line %d\n" % n for n in range(first, first + count))


class Stress(FollowTestCase):
    def setUp(self):
        super().setUp()
        self.rng = random.Random(20260101)

    def start(self, args):
        """Follows "log", holding a few lines; returns once the first pass is over."""
        self.write("log", numbered(0, 5))
        f = self.follow(args + ["log"])
        f.wait_out(numbered(0, 5))
        return f

    def write_in_pieces(self, fd, data, largest=4096, pause=0.0):
        """Writes DATA to FD in pieces cut at random places, lines split across them."""
        while data:
            n = self.rng.randint(1, largest)
            os.write(fd, data[:n])
            data = data[n:]
            if pause:
                time.sleep(pause)

    def test_fast_appends(self):
        log = self.path("log")
        f = self.start(["-f", "-s", "0.01"])
        written = bytearray(numbered(0, 5))
        fd = os.open(log, os.O_WRONLY | os.O_APPEND)
        try:
            deadline = time.monotonic() + 3
            n = 5
            while time.monotonic() < deadline:
                chunk = numbered(n, self.rng.randint(1, 200))
                n += chunk.count(b"\n")
                self.write_in_pieces(fd, chunk)
                written += chunk
        finally:
            os.close(fd)
        f.wait_out(bytes(written))
        f.stop()
        self.assertEqual(f.err(), b"")

    def test_rotation_by_rename(self):
        log = self.path("log")
        f = self.start(["-F", "-s", "0.01", "--max-unchanged-stats=1"])
        expected = numbered(0, 5)
        n = 5
        rotations = 30
        for rotation in range(rotations + 1):
            if rotation:
                # Rotated files are kept, so that no new log reuses an old inode number.
                os.rename(log, self.path(f"log.{rotation}"))
                self.write("log", b"")
            fd = os.open(log, os.O_WRONLY | os.O_APPEND)
            try:
                burst = numbered(n, self.rng.randint(1, 300))
                n += burst.count(b"\n")
                self.write_in_pieces(fd, burst, largest=256, pause=0.01)
            finally:
                os.close(fd)
            expected += burst
            # A rotation hides whatever the follower has not yet read from the old file.
            f.wait_out(expected)
        f.stop()
        self.assertEqual(f.out(), numbered(0, n))
        # Each rotation is one switch to a new file; the follower may or may not have
        # caught the name missing between rename and re-creation.
        lines = f.err().splitlines()
        replaced = lines.count(b"vorn: 'log' has been replaced;  following end of new file")
        missing = lines.count(
            b"vorn: 'log' has become inaccessible: No such file or directory")
        appeared = lines.count(b"vorn: 'log' has appeared;  following end of new file")
        self.assertEqual((replaced + appeared, missing, len(lines)),
                         (rotations, appeared, rotations + missing), lines)

    def test_copy_and_truncate(self):
        log = self.path("log")
        f = self.start(["-f", "-s", "0.01"])
        expected = numbered(0, 5)
        n = 5
        truncations = 0
        fd = os.open(log, os.O_WRONLY | os.O_APPEND)
        try:
            for copy in range(30):
                burst = numbered(n, self.rng.randint(20, 300))
                n += burst.count(b"\n")
                # Right after a truncation, before the follower has seen it: it must
                # still find these lines, which stay below the old size.
                head, rest = burst[:40], burst[40:]
                os.write(fd, head)
                f.wait_err_count(b"vorn: log: file truncated\n", truncations)
                self.write_in_pieces(fd, rest, largest=256, pause=0.01)
                expected += burst
                f.wait_out(expected)
                shutil.copyfile(log, self.path(f"log.{copy}"))
                os.truncate(log, 0)
                truncations += 1
        finally:
            os.close(fd)
        f.wait_err_count(b"vorn: log: file truncated\n", truncations)
        f.stop()
        self.assertEqual(f.out(), numbered(0, n))
        self.assertEqual(f.err(), b"vorn: log: file truncated\n" * truncations)


if __name__ == "__main__":
    unittest.main()
