"""Inputs of every kind: standard input on a pipe, a socket, /dev/null, a regular file
at an inherited offset, a directory or a closed descriptor; the operand "-"; FIFOs."""
import os
import socket
import threading
import unittest

from vorntest import TempDirTestCase, last_lines, run


def numbered(first, last):
    return "".join(f"line {i}\n" for i in range(first, last + 1)).encode()


class StandardInput(TempDirTestCase):
    # Counts are joined to their option: "-c 4" alone would be the historical "-c"
    # (10 bytes) with an operand named 4.
    def test_pipe(self):
        data = numbered(1, 30) + b"partial"
        cases = [
            ([], last_lines(data, 10)),
            (["-n1"], b"partial"),
            (["-n3"], b"line 29\nline 30\npartial"),
            (["-n100"], data),
            (["-c4"], b"tial"),
            (["-c1000"], data),
        ]
        for args, want in cases:
            with self.subTest(args=args):
                self.assertEqual(run(args, input=data), (0, want, b""))

    def test_long_pipe(self):
        data = b"".join(b"%d %s\n" % (i, b"x" * (i % 3000)) for i in range(400))
        for args, want in ((["-n7"], last_lines(data, 7)),
                           (["-c5000"], data[-5000:]),
                           (["-n0", "-c", "1"], data[-1:])):
            with self.subTest(args=args):
                self.assertEqual(run(args, input=data), (0, want, b""))

    def test_empty_inputs(self):
        self.assertEqual(run([], input=b""), (0, b"", b""))
        self.assertEqual(run(["-c5"], input=b""), (0, b"", b""))
        with open("/dev/null", "rb") as null:
            self.assertEqual(run([], stdin=null), (0, b"", b""))
            self.assertEqual(run(["-c3", "-"], stdin=null), (0, b"", b""))

    def test_socket(self):
        data = numbered(1, 20)
        for args, want in (([], numbered(11, 20)), (["-c8"], b"line 20\n")):
            with self.subTest(args=args):
                ours, theirs = socket.socketpair()
                with ours, theirs:
                    ours.sendall(data)
                    ours.shutdown(socket.SHUT_WR)
                    self.assertEqual(run(args, stdin=theirs.fileno()), (0, want, b""))

    # A bare "-" first with one operand after it would be the historical form.
    def test_hyphen_operand_and_its_header(self):
        f = self.write("f", "file\n")
        self.assertEqual(
            run(["-n5", "-", f], input=b"in\n"),
            (0, f"==> standard input <==\nin\n\n==> {f} <==\nfile\n".encode(), b""))
        self.assertEqual(run(["-n1", "-"], input=b"a\nb\n"), (0, b"b\n", b""))

    def test_regular_file_at_an_inherited_offset(self):
        data = b"l1\nl2\nl3\nl4\nl5\n"
        p = self.write("f", data)
        # Nothing before the offset is ever written; at or past the end nothing is.
        cases = [
            (6, ["-n2"], b"l4\nl5\n"),
            (6, ["-n10"], b"l3\nl4\nl5\n"),
            (7, ["-n10"], b"3\nl4\nl5\n"),
            (15, ["-n2"], b""),
            (100, ["-n2"], b""),
            (6, ["-c4"], b"\nl5\n"),
            (6, ["-c100"], b"l3\nl4\nl5\n"),
            (15, ["-c3"], b""),
            (100, ["-c3"], b""),
        ]
        for offset, args, want in cases:
            with self.subTest(offset=offset, args=args):
                fd = os.open(p, os.O_RDONLY)
                try:
                    os.lseek(fd, offset, os.SEEK_SET)
                    self.assertEqual(run(args, stdin=fd), (0, want, b""))
                finally:
                    os.close(fd)

    def test_directory(self):
        fd = os.open(self.dir, os.O_RDONLY)
        try:
            for args in ([], ["-c3"]):
                with self.subTest(args=args):
                    self.assertEqual(
                        run(args, stdin=fd),
                        (1, b"", b"vorn: error reading 'standard input': Is a directory\n"))
        finally:
            os.close(fd)

    def test_closed(self):
        self.assertEqual(
            run([], preexec_fn=lambda: os.close(0)),
            (1, b"", b"vorn: cannot fstat 'standard input': Bad file descriptor\n"
                     b"vorn: -: Bad file descriptor\n"))


class Fifo(TempDirTestCase):
    def test_fifo_operand(self):
        fifo = self.path("fifo")
        os.mkfifo(fifo)
        data = numbered(1, 500)

        def writer():
            with open(fifo, "wb") as w:
                for i in range(0, len(data), 700):
                    w.write(data[i:i + 700])
                    w.flush()

        for args, want in ((["-n2"], numbered(499, 500)), (["-c9"], b"line 500\n")):
            with self.subTest(args=args):
                t = threading.Thread(target=writer)
                t.start()
                try:
                    self.assertEqual(run(args + [fifo]), (0, want, b""))
                finally:
                    t.join(60)


if __name__ == "__main__":
    unittest.main()
