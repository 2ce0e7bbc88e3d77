"""Failures that a healthy system never produces, injected with the LD_PRELOAD interposer:
read, seek, stat, close, allocation and stream-close errors while the last part of each
input is written, and an empty argument vector."""
import os
import subprocess
import unittest

import faultinject
from faultinject import EIO, FAILINJECT, LAUNCH_EMPTY_ARGV
from vorntest import TempDirTestCase, binary, env, lines


class FaultTestCase(faultinject.FaultTestCase):
    def setUp(self):
        super().setUp()
        self.b = self.write("b", "b\n")
        self.long_line = self.write("long", "line\n" + "y" * 1500)
        self.big = self.write("big", "1\n2\n" + "z" * 3000)


class ReadErrors(FaultTestCase):
    def test_error_while_locating_the_part_warns_and_the_next_input_goes_on(self):
        pipe_data = lines(0, 999)
        cases = [
            # (case, args, stdin data, rule, header of the failing input, b's part)
            ("last block of a file", ["-n", "2", "a", "b"], None, "read:EIO:file=a", "a",
             "b\n"),
            ("earlier block of a file", ["-n", "2", "long", "b"], None,
             "read:EIO:file=long:nth=2", "long", "b\n"),
            ("lines of a pipe after some data", ["-n", "2", "-", "b"], pipe_data,
             "read:EIO:fd=0:nth=2", "standard input", "b\n"),
            ("bytes of a pipe after some data", ["-c", "5", "-", "b"], pipe_data,
             "read:EIO:fd=0:nth=2", "standard input", "b\n"),
            ("presumed pipe", ["---presume-input-pipe", "-n", "1", "a", "b"], None,
             "read:EIO:file=a", "a", "b\n"),
            ("skipping lines", ["-n", "+2", "a", "b"], None, "read:EIO:file=a", "a", ""),
            ("skipping bytes of a pipe", ["-c", "+2", "-", "b"], pipe_data,
             "read:EIO:fd=0", "standard input", "\n"),
        ]
        for case, args, data, rule, name, rest in cases:
            with self.subTest(case):
                status, out, err, log = self.run_injected(args, rule, input=data)
                self.assertEqual(out, f"==> {name} <==\n\n==> b <==\n{rest}".encode())
                self.assertEqual(err, f"vorn: error reading '{name}': {EIO}\n".encode())
                self.assertEqual(status, 1)
                self.assertEqual(len(log), 1)

    def test_error_while_copying_the_rest_is_fatal(self):
        cases = [
            # (case, args, stdin data, rule, name, what was written before the error)
            ("after the last lines", ["-n", "2", "a", "b"], None, "read:EIO:file=a:nth=2",
             "a", "2\n3\n"),
            ("bytes from the end", ["-c", "4", "a", "b"], None, "read:EIO:file=a", "a", ""),
            ("after skipped lines", ["-n", "+2", "big", "b"], None,
             "read:EIO:file=big:nth=2", "big", "2\n" + "z" * 1020),
            ("a pipe from its start", ["-c", "+1", "-", "b"], b"data\n", "read:EIO:fd=0",
             "standard input", ""),
        ]
        for case, args, data, rule, name, written in cases:
            with self.subTest(case):
                status, out, err, log = self.run_injected(args, rule, input=data)
                # b is never reached.
                self.assertEqual(out, f"==> {name} <==\n{written}".encode())
                self.assertEqual(err, f"vorn: error reading '{name}': {EIO}\n".encode())
                self.assertEqual(status, 1)

    def test_would_block_while_copying_stops_quietly(self):
        data = bytes(range(256)) * 12
        self.write("c", data)
        status, out, err, log = self.run_injected(["-c", "+1", "c", "b"],
                                                  "read:EAGAIN:file=c:nth=3")
        self.assertEqual((status, err), (0, b""))
        self.assertEqual(out, b"==> c <==\n" + data[:2048] + b"\n==> b <==\nb\n")
        self.assertEqual(log, ["read EAGAIN fd=3"])

    def test_interrupted_reads_are_repeated(self):
        pipe_data = lines(0, 999)
        cases = [
            ("last lines of a file", ["-n", "2", "long"], None, "read:EINTR:file=long",
             "line\n" + "y" * 1500),
            ("lines of a pipe", ["-n", "2", "-"], pipe_data, "read:EINTR:fd=0:nth=2",
             "998\n999\n"),
            ("bytes of a pipe", ["-c", "4", "-"], pipe_data, "read:EINTR:fd=0",
             "999\n"),
            ("skipping lines", ["-n", "+2", "a"], None, "read:EINTR:file=a", "2\n3\n"),
            ("copying the rest", ["-c", "+2", "a"], None, "read:EINTR:file=a", "\n2\n3\n"),
        ]
        for case, args, data, rule, expected in cases:
            with self.subTest(case):
                # Interrupted twice in a row, then the call goes through.
                status, out, err, log = self.run_injected(args, rule + ":times=2",
                                                          input=data)
                self.assertEqual((status, out, err), (0, expected.encode(), b""))
                self.assertEqual(len(log), 2)
                self.assertTrue(all(line.startswith("read EINTR") for line in log))


class SeekErrors(FaultTestCase):
    def test_each_seek_names_the_requested_offset(self):
        self.write("k", "".join(f"{i:03}\n" for i in range(257)) + "xy")  # 1030 bytes
        cases = [
            ("to a block", ["-n", "1", "k", "b"], "lseek:EIO:file=k:whence=0", "k",
             "k: cannot seek to offset 1024"),
            ("past skipped bytes", ["-c", "+6", "a", "b"], "lseek:EIO:file=a:whence=1",
             "a", "a: cannot seek to relative offset 5"),
            ("to the last bytes", ["-c", "5", "a", "b"],
             "lseek:EIO:file=a:whence=2:nth=2", "a",
             "a: cannot seek to end-relative offset -5"),
        ]
        for case, args, rule, name, message in cases:
            with self.subTest(case):
                status, out, err, log = self.run_injected(args, rule)
                self.assertEqual(out, f"==> {name} <==\n".encode())
                self.assertEqual(err, f"vorn: {message}: {EIO}\n".encode())
                self.assertEqual(status, 1)


class StatErrors(FaultTestCase):
    def test_failed_stat_leaves_only_the_header(self):
        cases = [
            ("lines", ["-n", "1", "a", "b"], "fstat:EIO:file=a:times=1", "a"),
            ("bytes", ["-c", "2", "a", "b"], "fstat:EIO:file=a:times=1", "a"),
            ("standard input", ["-n", "1", "-", "b"], "fstat:EIO:fd=0:times=1",
             "standard input"),
        ]
        for case, args, rule, name in cases:
            with self.subTest(case):
                status, out, err, log = self.run_injected(args, rule, input=b"in\n")
                self.assertEqual(out, f"==> {name} <==\n\n==> b <==\nb\n".encode())
                self.assertEqual(err, f"vorn: cannot fstat '{name}': {EIO}\n".encode())
                self.assertEqual(status, 1)

    def test_failed_stat_after_the_output_gives_up_a_followed_input(self):
        # Every stat of a from the second on fails: the one after the output, and the
        # one of each re-check, which repeats the same error and so stays silent.
        status, out, err, log = self.run_injected(["-f", "-s", "0.01", "a"],
                                                  "fstat:EIO:file=a:nth=2", timeout=30)
        self.assertEqual(out, b"1\n2\n3\n")
        self.assertEqual(err, f"vorn: error reading 'a': {EIO}\n"
                              "vorn: no files remaining\n".encode())
        self.assertEqual(status, 1)
        self.assertGreaterEqual(len(log), 2)


class CloseErrors(FaultTestCase):
    def test_failed_close_of_an_input_is_a_read_error(self):
        status, out, err, log = self.run_injected(["-n", "1", "a", "b"],
                                                  "close:EIO:file=a")
        self.assertEqual(out, b"==> a <==\n3\n\n==> b <==\nb\n")
        self.assertEqual(err, f"vorn: error reading 'a': {EIO}\n".encode())
        self.assertEqual(status, 1)

    def test_failed_close_of_standard_input_at_the_end(self):
        status, out, err, log = self.run_injected(["-n", "1", "-", "b"], "close:EIO:fd=0",
                                                  input=b"x\ny\n")
        self.assertEqual(out, b"==> standard input <==\ny\n\n==> b <==\nb\n")
        self.assertEqual(err, f"vorn: -: {EIO}\n".encode())
        self.assertEqual(status, 1)

    def test_duplicate_of_a_low_descriptor_fails(self):
        # With standard input closed the file is opened on descriptor 0 and must be
        # moved; when that cannot be done the open counts as failed.
        status, out, err, log = self.run_injected(
            ["a", "b"], "fcntl:EMFILE:cmd=0:fd=0:times=1", stdin=None,
            preexec_fn=lambda: os.close(0))
        self.assertEqual(out, b"==> b <==\nb\n")
        self.assertEqual(err, b"vorn: cannot open 'a' for reading: Too many open files\n")
        self.assertEqual(status, 1)
        self.assertEqual(log, ["fcntl EMFILE fd=0"])


class MemoryExhausted(FaultTestCase):
    def test_allocation_failure_ends_the_program(self):
        many = lines(0, 29999)
        cases = [
            ("a line buffer of a stream", ["-n", "100000"], many,
             "malloc:ENOMEM:minsize=1024:nth=3"),
            ("a byte buffer of a stream", ["--bytes=100000"], many,
             "malloc:ENOMEM:minsize=1024:nth=3"),
            # 5000 records of at least 40 bytes each.
            ("the records of the inputs", [f"f{i}" for i in range(5000)], b"",
             "malloc:ENOMEM:minsize=100000"),
        ]
        for case, args, data, rule in cases:
            with self.subTest(case):
                status, out, err, log = self.run_injected(args, rule, input=data)
                self.assertEqual((status, out, err), (1, b"", b"vorn: memory exhausted\n"))
                self.assertEqual(len(log), 1)


class ErrorText(FaultTestCase):
    def test_missing_text_becomes_unknown_error_with_the_number(self):
        status, out, err, log = self.run_injected(["nope"], "strerror:0")
        self.assertEqual((status, out, err),
                         (1, b"", b"vorn: cannot open 'nope' for reading: Unknown error 2\n"))

    def test_long_text_is_written_whole(self):
        status, out, err, log = self.run_injected(["nope"], "strerror:0:len=300")
        self.assertEqual((status, out), (1, b""))
        self.assertEqual(err, b"vorn: cannot open 'nope' for reading: " + b"x" * 300 + b"\n")


class ClosingStreams(FaultTestCase):
    def test_failures_when_the_standard_streams_are_closed_at_exit(self):
        cases = [
            # (case, args, rule, stdout, stderr, status)
            ("stdout fails with pending output", ["a"], "fclose:EIO:fd=1", b"1\n2\n3\n",
             f"vorn: write error: {EIO}\n", 1),
            ("bad stdout with pending output", ["a"], "fclose:EBADF:fd=1", b"1\n2\n3\n",
             "vorn: write error: Bad file descriptor\n", 1),
            ("bad stdout, nothing written", ["-n", "0", "a"], "fclose:EBADF:fd=1", b"",
             "", 0),
            ("stdout fails, nothing written", ["-n", "0", "a"], "fclose:EIO:fd=1", b"",
             f"vorn: write error: {EIO}\n", 1),
            ("stdout fails after a fatal error", ["-n", "x", "a"], "fclose:EIO:fd=1", b"",
             f"vorn: x: invalid number of lines\nvorn: write error: {EIO}\n", 1),
            ("stderr fails", ["a"], "fclose:EIO:fd=2", b"1\n2\n3\n", "", 1),
        ]
        for case, args, rule, out_expected, err_expected, status_expected in cases:
            with self.subTest(case):
                status, out, err, log = self.run_injected(args, rule)
                self.assertEqual((status, out, err),
                                 (status_expected, out_expected, err_expected.encode()))
                self.assertEqual(len(log), 1)


@unittest.skipUnless(LAUNCH_EMPTY_ARGV and os.path.exists(LAUNCH_EMPTY_ARGV),
                     "VORN_LAUNCH_EMPTY_ARGV does not name the built launcher")
class EmptyArgumentVector(TempDirTestCase):
    def test_null_program_name_aborts(self):
        e = env()
        # Linux since 5.18 turns an empty vector into one empty string; the interposer
        # then hands main what older kernels delivered, a null argv[0].
        probe = subprocess.run([LAUNCH_EMPTY_ARGV, "--probe"], env=e)
        if probe.returncode != 0:
            if not FAILINJECT:
                self.skipTest("this kernel never passes an empty argument vector")
            e.update(LD_PRELOAD=FAILINJECT, FAILINJECT_EMPTY_ARGV="1")
        p = subprocess.run([LAUNCH_EMPTY_ARGV, binary()], env=e, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        self.assertEqual(p.stderr, b"A NULL argv[0] was passed through an exec system call.\n")
        self.assertEqual(p.stdout, b"")
        # The launcher execs the program, so the abort is the launcher's own end.
        self.assertEqual(p.returncode, -6)


if __name__ == "__main__":
    unittest.main()
