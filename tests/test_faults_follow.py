"""Failures injected while following: switching a descriptor to non-blocking mode, stat,
read, seek and close errors in the loop and the re-check, the sleep, and the probe of
the --pid process."""
import os
import unittest

from faultinject import EIO, Background, FaultTestCase
from vorntest import append, dead_pid


class FollowFaultTestCase(FaultTestCase):
    def start(self, args, inj):
        bg = Background(self.dir, args, inj.env)
        self.addCleanup(bg.stop)
        return bg


class NonblockingMode(FollowFaultTestCase):
    def test_refusal_for_a_regular_file_is_silent_and_retried(self):
        inj = self.inject("fcntl:EPERM:cmd=4:file=a")
        bg = self.start(["-s", "0.02", "-n", "0", "-f", "a"], inj)
        self.assertTrue(bg.wait_out(lambda o: len(inj.injected()) >= 3 and o == b""))
        append(self.a, b"new\n")
        self.assertTrue(bg.wait_out(lambda o: o == b"new\n"))
        self.assertIsNone(bg.proc.poll())
        self.assertEqual(bg.stop(), -15)
        self.assertEqual(bg.err(), b"")

    def test_other_failures_are_fatal(self):
        cases = [
            ("setting the flags", ["a"], "fcntl:EINVAL:cmd=4:file=a",
             "a: cannot change nonblocking mode: Invalid argument"),
            ("reading the flags", ["a"], "fcntl:EIO:cmd=3:file=a",
             f"a: cannot change nonblocking mode: {EIO}"),
            ("refusal for a device", ["/dev/null", "a"], "fcntl:EPERM:cmd=4:file=null",
             "/dev/null: cannot change nonblocking mode: Operation not permitted"),
        ]
        for case, files, rule, message in cases:
            with self.subTest(case):
                status, out, err, _ = self.run_injected(
                    ["-n", "0", "-s", "0.01", "-f"] + files, rule, timeout=30)
                self.assertEqual((status, err), (1, f"vorn: {message}\n".encode()))


class LoopFailures(FollowFaultTestCase):
    def test_failed_stat_of_an_open_input_closes_it(self):
        # The two stats of the first pass succeed; the loop's first one fails once.
        rule = "fstat:EIO:file=a:nth=3:times=1"
        status, out, err, _ = self.run_injected(["-s", "0.02", "-n", "0", "-f", "a"], rule,
                                                timeout=30)
        # Nothing else to follow; the status is that of the first pass.
        self.assertEqual((status, out, err),
                         (0, b"", f"vorn: a: {EIO}\nvorn: no files remaining\n".encode()))

        # Another input keeps the loop going, and the name is re-checked.
        self.write("b", "")
        bg = self.start(["-s", "0.02", "-n", "0", "-f", "a", "b"], self.inject(rule))
        # Reopened from its start, so the whole file comes again.
        first = b"==> a <==\n\n==> b <==\n\n==> a <==\n1\n2\n3\n"
        self.assertTrue(bg.wait_out(lambda o: o == first))
        append(self.a, b"more\n")
        self.assertTrue(bg.wait_out(lambda o: o == first + b"more\n"))
        self.assertEqual(bg.err(), f"vorn: a: {EIO}\nvorn: 'a' has become accessible\n"
                         .encode())

    def test_fatal_failures(self):
        def append_line():
            append(self.a, b"4\n")

        def truncate():
            os.truncate(self.a, 0)

        def replace():
            self.write("a.new", "new\n")
            os.rename(self.path("a.new"), self.a)

        cases = [
            # (case, follow options, rule, what makes it happen, stderr)
            ("read of appended data", ["-f"], "read:EIO:file=a", append_line,
             f"vorn: error reading 'a': {EIO}\n"),
            ("seek after truncation", ["-f"], "lseek:EIO:file=a:whence=0", truncate,
             f"vorn: a: file truncated\nvorn: a: cannot seek to offset 0: {EIO}\n"),
            ("seek to the start of a replacement",
             ["--follow=name", "--max-unchanged-stats=0"], "lseek:EIO:file=a:whence=0",
             replace, "vorn: 'a' has been replaced;  following end of new file\n"
                      f"vorn: a: cannot seek to offset 0: {EIO}\n"),
            ("sleep", ["-f"], "nanosleep:EINVAL", None,
             "vorn: cannot read realtime clock: Invalid argument\n"),
        ]
        for case, options, rule, action, message in cases:
            with self.subTest(case):
                self.write("a", "1\n2\n3\n")
                inj = self.inject(rule)
                bg = Background(self.dir, ["-v", "-s", "0.02", "-n", "0"] + options + ["a"],
                                inj.env)
                header = b"==> a <==\n"
                if action is not None:
                    # The header comes out before the first sleep: the loop is running.
                    self.assertTrue(bg.wait_out(lambda o: o == header))
                    action()
                status = bg.wait_exit()
                bg.stop()
                self.assertEqual((status, bg.out(), bg.err()), (1, header, message.encode()))

    def test_failed_close_in_a_recheck_is_a_warning(self):
        inj = self.inject("close:EIO:file=a:times=1")
        bg = self.start(["-s", "0.02", "-n", "0", "--follow=name",
                         "--max-unchanged-stats=0", "a"], inj)
        # The re-check opens a again next to the followed descriptor 3.
        message = f"vorn: closing a (fd=4): {EIO}\n".encode()
        self.assertTrue(bg.wait_err(lambda e: e == message))
        append(self.a, b"4\n")
        self.assertTrue(bg.wait_out(lambda o: o == b"4\n"))
        self.assertEqual(bg.err(), message)

    def test_interrupted_sleep_and_read_are_repeated(self):
        # A sleep that fails without saying why counts as interrupted too.
        inj = self.inject("nanosleep:EINTR:times=2;nanosleep:0:times=1;"
                          "read:EINTR:file=a:times=2")
        bg = self.start(["-s", "0.02", "-n", "0", "-f", "a"], inj)
        self.assertTrue(bg.wait_out(lambda o: len(inj.injected()) >= 3))
        append(self.a, b"4\n")
        self.assertTrue(bg.wait_out(lambda o: o == b"4\n"))
        self.assertIsNone(bg.proc.poll())
        self.assertEqual(bg.err(), b"")
        self.assertEqual(sorted(line.split()[0] for line in inj.injected()),
                         ["nanosleep", "nanosleep", "nanosleep", "read", "read"])


class PidProbe(FollowFaultTestCase):
    def test_no_process_probing_drops_the_pid(self):
        inj = self.inject("kill:ENOSYS")
        bg = self.start(["-v", "-s", "0.02", "-n", "0", "-f", f"--pid={dead_pid()}", "a"],
                        inj)
        warning = b"vorn: warning: --pid=PID is not supported on this system\n"
        # The header comes out before the first sleep: the loop is running.
        self.assertTrue(bg.wait_out(lambda o: o == b"==> a <==\n"))
        append(self.a, b"4\n")
        self.assertTrue(bg.wait_out(lambda o: o == b"==> a <==\n4\n"))
        # Were the dead process still watched, the next quiet iterations would end the
        # program; without a pid it follows on.
        self.assertIsNone(bg.wait_exit(timeout=1.0))
        self.assertEqual(bg.err(), warning)
        self.assertEqual(len(inj.injected()), 1)


if __name__ == "__main__":
    unittest.main()
