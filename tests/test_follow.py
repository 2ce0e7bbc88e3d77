"""Following by descriptor: appends, headers, truncation, inputs that come and go, the
end of following, and the kinds of input that are read differently."""
import os
import select
import signal
import subprocess
import sys
import unittest

from followtest import TIMEOUT, FollowTestCase, replace
from vorntest import append, dead_pid, run, unprivileged_user

NOENT_B = b"vorn: cannot open 'b' for reading: No such file or directory\n"


def sleeper(case):
    """A process for --pid to watch; the caller kills it."""
    p = subprocess.Popen([sys.executable, "-c", "import time; time.sleep(600)"])
    case.addCleanup(lambda: (p.kill(), p.wait()))
    return p


class Appends(FollowTestCase):
    def test_header_only_when_another_input_wrote_last(self):
        self.write("a", "a1\n")
        self.write("b", "b1\n")
        # c is missing, so b wrote the last header of the first pass.
        f = self.follow(["-f", "-s", "0.02", "a", "b", "c"])
        out = b"==> a <==\na1\n\n==> b <==\nb1\n"
        f.wait_out(out)
        f.wait_err(b"vorn: cannot open 'c' for reading: No such file or directory\n")
        steps = [("b", "b2\n", b"b2\n"),
                 ("a", "a2\n", b"\n==> a <==\na2\n"),
                 ("a", "a3", b"a3"),
                 ("a", "\n", b"\n"),
                 ("b", "b3\n", b"\n==> b <==\nb3\n")]
        for name, data, shown in steps:
            append(self.path(name), data)
            out += shown
            f.wait_out(out)
        f.stop()
        self.assertEqual(f.err(), b"vorn: cannot open 'c' for reading: "
                                  b"No such file or directory\n")

    def test_no_headers_with_quiet(self):
        self.write("a", "a1\n")
        self.write("b", "b1\n")
        f = self.follow(["-q", "-f", "-s", "0.02", "a", "b"])
        f.wait_out(b"a1\nb1\n")
        append(self.path("a"), "a2\n")
        f.wait_out(b"a1\nb1\na2\n")
        append(self.path("b"), "b2\n")
        f.wait_out(b"a1\nb1\na2\nb2\n")
        f.stop()
        self.assertEqual(f.err(), b"")

    def test_header_when_only_the_modification_time_changes(self):
        self.write("a", "a1\n")
        self.write("b", "b1\n")
        f = self.follow(["-f", "-s", "0.02", "a", "b"])
        out = b"==> a <==\na1\n\n==> b <==\nb1\n"
        f.wait_out(out)
        os.utime(self.path("a"), (1000000000, 1000000000))
        out += b"\n==> a <==\n"
        f.wait_out(out)
        append(self.path("a"), "a2\n")
        out += b"a2\n"
        f.wait_out(out)
        os.utime(self.path("b"), (1000000000, 1000000000))
        out += b"\n==> b <==\n"
        f.wait_out(out)
        f.stop()
        self.assertEqual(f.err(), b"")

    def test_standard_input_on_a_regular_file_is_followed(self):
        a = self.write("a", "a1\n")
        with open(a, "rb") as stdin:
            f = self.follow(["-f", "-s", "0.02"], stdin=stdin)
        f.wait_out(b"a1\n")
        append(a, "a2\n")
        f.wait_out(b"a1\na2\n")
        f.stop()
        self.assertEqual(f.err(), b"")

    def test_standard_input_on_a_pipe_is_not_followed(self):
        self.assertEqual(run(["-f", "-s", "0.02"], input=b"1\n2\n"), (0, b"1\n2\n", b""))


class Truncation(FollowTestCase):
    def test_data_written_after_truncation_is_not_lost(self):
        a = self.write("a", "x" * 99 + "\n")
        f = self.follow(["-f", "-s", "0.02", "a"])
        out = b"x" * 99 + b"\n"
        f.wait_out(out)
        # Truncated and refilled between two visits.
        with f.paused():
            replace(a, "new1\nnew2\n")
        out += b"new1\nnew2\n"
        f.wait_out(out)
        f.wait_err(b"vorn: a: file truncated\n")
        append(a, "new3\n")
        out += b"new3\n"
        f.wait_out(out)
        # Refilled beyond the old size before the next visit: not seen as truncated,
        # so only what lies beyond the old size is written.
        with f.paused():
            replace(a, "abcdefghijklmnopqrst\n")
        out += b"pqrst\n"
        f.wait_out(out)
        f.stop()
        self.assertEqual(f.err(), b"vorn: a: file truncated\n")

    def test_header_after_truncation_when_another_input_wrote_last(self):
        a = self.write("a", "a1\n")
        b = self.write("b", "b1\n")
        f = self.follow(["-f", "-s", "0.02", "a", "b"])
        out = b"==> a <==\na1\n\n==> b <==\nb1\n"
        f.wait_out(out)
        with f.paused():
            replace(a, "A\n")
        out += b"\n==> a <==\nA\n"
        f.wait_out(out)
        err = b"vorn: a: file truncated\n"
        f.wait_err(err)
        # a wrote last: no header for its data after another truncation.
        replace(a, "")
        err += b"vorn: a: file truncated\n"
        f.wait_err(err)
        append(a, "B\n")
        out += b"B\n"
        f.wait_out(out)
        with f.paused():
            replace(b, "C\n")
        out += b"\n==> b <==\nC\n"
        f.wait_out(out)
        err += b"vorn: b: file truncated\n"
        f.wait_err(err)
        f.stop()

    def test_start_beyond_the_end_writes_the_file_from_its_start(self):
        a = self.write("a", "abcd\n")
        f = self.follow(["-c", "+20", "-f", "-s", "0.02", "a"])
        f.wait_err(b"vorn: a: file truncated\n")
        f.wait_out(b"abcd\n")
        append(a, "e\n")
        f.wait_out(b"abcd\ne\n")
        f.stop()
        self.assertEqual(f.err(), b"vorn: a: file truncated\n")


class Ending(FollowTestCase):
    def test_input_missing_at_start_appears_later(self):
        self.write("a", "a1\n")
        writer = sleeper(self)
        f = self.follow(["-f", "-s", "0.02", f"--pid={writer.pid}", "a", "b"])
        out = b"==> a <==\na1\n"
        f.wait_out(out)
        f.wait_err(NOENT_B)
        self.write("b", "b1\nb2\n")
        out += b"\n==> b <==\nb1\nb2\n"
        f.wait_out(out)
        err = NOENT_B + b"vorn: 'b' has appeared;  following end of new file\n"
        f.wait_err(err)
        append(self.path("a"), "a2\n")
        out += b"\n==> a <==\na2\n"
        f.wait_out(out)
        writer.kill()
        writer.wait()
        # The first pass failed for b, and nothing later changes the status.
        self.assertEqual(f.finish(), 1)
        self.assertEqual((f.out(), f.err()), (out, err))

    def test_pid_death_ends_following_after_a_last_read(self):
        a = self.write("a", "a1\n")
        writer = sleeper(self)
        f = self.follow(["-f", "-s", "0.02", f"--pid={writer.pid}", "a"])
        f.wait_out(b"a1\n")
        append(a, "x\n")
        f.wait_out(b"a1\nx\n")
        # Written before the writer's death is seen: still written.
        with f.paused():
            append(a, "y\n")
            writer.kill()
            writer.wait()
        self.assertEqual(f.finish(), 0)
        self.assertEqual((f.out(), f.err()), (b"a1\nx\ny\n", b""))

    def test_pid_already_dead_at_start(self):
        self.write("a", "a1\n")
        f = self.follow(["-f", "-s", "0.02", f"--pid={dead_pid()}", "a"])
        self.assertEqual(f.finish(), 0)
        self.assertEqual((f.out(), f.err()), (b"a1\n", b""))

    def test_pid_owned_by_another_user_counts_as_alive(self):
        user = unprivileged_user()
        if user is None:
            self.skipTest("needs root and an unprivileged account")
        a = self.write("a", "a1\n")
        writer = sleeper(self)
        # Probing a process of another user fails with EPERM: it is still there.
        f = self.follow(["-f", "-s", "0.02", f"--pid={writer.pid}", "a"], user=user)
        out = b"a1\n"
        f.wait_out(out)
        for _ in range(3):
            out = self.tick(f, a, out)
        f.stop()
        self.assertEqual(f.err(), b"")

    def test_no_files_remaining_once_the_last_name_fails(self):
        cases = [
            (["a"], b"", 0),
            # A name that fails the same way on every pass is reported once.
            (["a", "b"], NOENT_B, 1),
        ]
        for names, first_err, status in cases:
            with self.subTest(names=names):
                a = self.write("a", "a1\n")
                f = self.follow(["--follow=name", "-s", "0.02"] + names)
                out = b"a1\n" if len(names) == 1 else b"==> a <==\na1\n"
                f.wait_out(out)
                f.wait_err(first_err)
                os.unlink(a)
                self.assertEqual(f.finish(), status)
                self.assertEqual((f.out(), f.err()),
                                 (out, first_err + b"vorn: a: No such file or directory\n"
                                                   b"vorn: no files remaining\n"))

    def test_directory_is_given_up(self):
        os.mkdir(self.path("d"))
        f = self.follow(["-f", "-s", "0.02", "d"])
        self.assertEqual(f.finish(), 1)
        self.assertEqual((f.out(), f.err()), (
            b"", b"vorn: error reading 'd': Is a directory\n"
                 b"vorn: d: cannot follow end of this type of file; giving up on this name\n"
                 b"vorn: no files remaining\n"))


class Kinds(FollowTestCase):
    def test_fifo_is_read_with_blocking_reads(self):
        p = self.path("p")
        os.mkfifo(p)
        f = self.follow(["-f", "-s", "0.02", "p"])
        # The first pass reads the FIFO to its end, that is until the writer closes.
        with open(p, "wb") as w:
            w.write(b"one\n")
        out = b"one\n"
        f.wait_out(out)
        with open(p, "wb") as w:
            for line in (b"two\n", b"three\n"):
                w.write(line)
                w.flush()
                out += line
                f.wait_out(out)
        with open(p, "wb") as w:
            w.write(b"four\n")
        out += b"four\n"
        f.wait_out(out)
        f.stop()
        self.assertEqual(f.err(), b"")

    def test_output_closed_by_its_reader(self):
        cases = [
            # Python ignores SIGPIPE; restore_signals gives the child the default action.
            (True, -signal.SIGPIPE, b""),
            # The failed flush is fatal, and the exit-time close then finds the
            # stream's error indicator set.
            (False, 1, b"vorn: write error: Broken pipe\nvorn: write error\n"),
        ]
        for restore, status, err in cases:
            with self.subTest(restore_signals=restore):
                a = self.write("a", "a1\n")
                f = self.follow(["-f", "-s", "0.02", "a"], stdout=subprocess.PIPE,
                                restore_signals=restore)
                got = b""
                while got != b"a1\n":
                    ready, _, _ = select.select([f.proc.stdout], [], [], TIMEOUT)
                    self.assertTrue(ready, "initial output")
                    chunk = os.read(f.proc.stdout.fileno(), 100)
                    self.assertTrue(chunk)
                    got += chunk
                f.proc.stdout.close()
                append(a, "a2\n")
                self.assertEqual(f.finish(), status)
                self.assertEqual(f.err(), err)


if __name__ == "__main__":
    unittest.main()
