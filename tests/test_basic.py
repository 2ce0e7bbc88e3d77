"""The last lines and bytes of regular files, headers, unreadable inputs, and errors
writing the output."""
import os
import subprocess
import unittest

from vorntest import TempDirTestCase, as_user, last_lines, lines, run, unprivileged_user


def make_data(size, line_length, final_newline):
    """SIZE bytes of lines LINE_LENGTH long (newline included), with NULs inside."""
    line = (b"ab\0cdefgh" * (line_length // 9 + 1))[:line_length - 1] + b"\n"
    data = (line * (size // line_length + 1))[:size]
    if data:
        data = data[:-1] + (b"\n" if final_newline else b"z")
    return data


def run_with_closed(args, fds, stdin=subprocess.DEVNULL):
    """Runs vorn with the descriptors FDS closed; returns (status, stdout, stderr),
    the closed streams reading as b""."""
    def close_them():
        for fd in fds:
            os.close(fd)
    return run(args, stdin=stdin, preexec_fn=close_them)


class LastLinesOfFiles(TempDirTestCase):
    def test_examples(self):
        cases = [
            (b"x\ny\nz", ["-n", "1"], b"z"),
            (b"x\ny\nz", ["-n", "2"], b"y\nz"),
            (b"x\ny\nz\n", ["-n", "1"], b"z\n"),
            (b"x\ny\nz\n", ["-n", "9"], b"x\ny\nz\n"),
            (b"no newline", [], b"no newline"),
            (b"", [], b""),
            (b"a\0b\nc\0\n\0", ["-n", "2"], b"c\0\n\0"),
            (lines(1, 30), [], lines(21, 30)),
        ]
        for data, args, want in cases:
            with self.subTest(data=data, args=args):
                p = self.write("f", data)
                self.assertEqual(run(args + [p]), (0, want, b""))

    def test_block_boundaries(self):
        p = self.path("f")
        for size in (1023, 1024, 1025, 2048, 2049):
            for line_length in (10, 1024, 1500):
                for final_newline in (True, False):
                    data = make_data(size, line_length, final_newline)
                    self.write("f", data)
                    for n in (1, 2, 3, 150):
                        with self.subTest(size=size, line_length=line_length,
                                          final_newline=final_newline, n=n):
                            self.assertEqual(run(["-n", str(n), p]),
                                             (0, last_lines(data, n), b""))

    def test_last_bytes(self):
        p = self.write("f", b"0123456789")
        for count, want in (("1", b"9"), ("3", b"789"), ("10", b"0123456789"),
                            ("11", b"0123456789"), ("5000", b"0123456789")):
            with self.subTest(count=count):
                self.assertEqual(run(["-c", count, p]), (0, want, b""))
        data = make_data(5000, 77, False)
        big = self.write("big", data)
        for count in (1023, 1024, 1025, 4999, 5000):
            with self.subTest(count=count):
                self.assertEqual(run(["-c", str(count), big]), (0, data[-count:], b""))


class Headers(TempDirTestCase):
    def test_blank_line_between_sections(self):
        a = self.write("a", "1\n2\n")
        b = self.write("b", "3\n")
        self.assertEqual(
            run([a, b]),
            (0, f"==> {a} <==\n1\n2\n\n==> {b} <==\n3\n".encode(), b""))

    def test_no_blank_line_after_a_part_without_final_newline(self):
        a = self.write("a", "1\n2")
        b = self.write("b", "3")
        self.assertEqual(
            run([a, b]),
            (0, f"==> {a} <==\n1\n2\n==> {b} <==\n3".encode(), b""))

    def test_unopenable_inputs_get_no_header(self):
        b = self.write("b", "b\n")
        c = self.write("c", "c\n")
        missing = self.path("missing")
        msg = f"vorn: cannot open '{missing}' for reading: No such file or directory\n"
        # The first header written has no newline before it.
        self.assertEqual(run([missing, b]), (1, f"==> {b} <==\nb\n".encode(), msg.encode()))
        self.assertEqual(run([b, missing, c]),
                         (1, f"==> {b} <==\nb\n\n==> {c} <==\nc\n".encode(), msg.encode()))
        self.assertEqual(run([missing]), (1, b"", msg.encode()))

    def test_directory_operand(self):
        os.mkdir(self.path("d"))
        self.write("f", "f\n")
        self.assertEqual(run(["d"], cwd=self.dir),
                         (1, b"", b"vorn: error reading 'd': Is a directory\n"))
        self.assertEqual(run(["-c", "3", "d"], cwd=self.dir),
                         (1, b"", b"vorn: error reading 'd': Is a directory\n"))
        # The directory opens, so it has a header; the next input is still written.
        self.assertEqual(run(["d", "f"], cwd=self.dir),
                         (1, b"==> d <==\n\n==> f <==\nf\n",
                          b"vorn: error reading 'd': Is a directory\n"))

    def test_unreadable_file(self):
        user = unprivileged_user()
        if user is None:
            self.skipTest("needs root to drop privileges")
        self.write("secret", "s\n", mode=0o600)
        self.assertEqual(
            run(["secret"], cwd=self.dir, preexec_fn=as_user(*user)),
            (1, b"", b"vorn: cannot open 'secret' for reading: Permission denied\n"))


class OutputErrors(TempDirTestCase):
    def test_full_device(self):
        small = self.write("small", "data\n")
        big = self.write("big", b"x" * 20000 + b"\n")
        cases = [
            # Buffered output fails only when it is finally written, at exit.
            ([small], b"vorn: write error: No space left on device\n"),
            # More than the stream buffers: a write transfers nothing and is fatal, and
            # the close at exit then finds the stream's error indicator set as well.
            ([big], b"vorn: write error: No space left on device\nvorn: write error\n"),
            (["-c", "15000", big],
             b"vorn: write error: No space left on device\nvorn: write error\n"),
        ]
        for args, want in cases:
            with self.subTest(args=args), open("/dev/full", "wb") as full:
                status, _, err = run(args, stdout=full)
                self.assertEqual((status, err), (1, want))

    def test_standard_output_closed(self):
        f = self.write("f", "data\n")
        self.assertEqual(run_with_closed([f], [1]),
                         (1, b"", b"vorn: write error: Bad file descriptor\n"))
        # Nothing to write: nothing is lost.
        empty = self.write("empty", "")
        self.assertEqual(run_with_closed([empty], [1]), (0, b"", b""))

    def test_standard_error_closed(self):
        f = self.write("f", "data\n")
        self.assertEqual(run_with_closed([f, self.path("missing")], [2]),
                         (1, f"==> {f} <==\ndata\n".encode(), b""))
        # A warning that does not fail the run still fails it when it cannot be written.
        self.assertEqual(run(["--pid=1", f]),
                         (0, b"data\n",
                          b"vorn: warning: PID ignored; --pid=PID is useful only when "
                          b"following\n"))
        self.assertEqual(run_with_closed(["--pid=1", f], [2]), (1, b"data\n", b""))

    def test_standard_input_closed_with_a_file_operand(self):
        f = self.write("f", "1\n2\n")
        self.assertEqual(run_with_closed(["-n", "1", f], [0]), (0, b"2\n", b""))
        self.assertEqual(run_with_closed(["-c", "2", f], [0]), (0, b"2\n", b""))


if __name__ == "__main__":
    unittest.main()
