"""+K and the last lines and bytes through every kind of input the program can be given."""
import os
import pty
import socket
import termios
import threading
import unittest

from vorntest import TempDirTestCase, run

# The last line is unterminated: it counts as a line from the end, never as a skipped line.
# Bytes are asked for with --bytes, since "-c N" with no operand is the historical -c
# (last 10 bytes) of a file named N.
SMALL = b"one\ntwo\nthree\nfour\nfive"
SMALL_CASES = [
    (["-n", "2"], b"four\nfive"),
    (["-n", "10"], SMALL),
    (["-n", "+0"], SMALL),
    (["-n", "+1"], SMALL),
    (["-n", "+2"], b"two\nthree\nfour\nfive"),
    (["-n", "+5"], b"five"),
    (["-n", "+6"], b""),
    (["--bytes=3"], b"ive"),
    (["--bytes=100"], SMALL),
    (["--bytes=+1"], SMALL),
    (["--bytes=+3"], SMALL[2:]),
    ([f"--bytes=+{len(SMALL)}"], b"e"),
    ([f"--bytes=+{len(SMALL) + 1}"], b""),
    (["--bytes=+100"], b""),
]

# More than a pipe's buffer, and lines that cross the 1024-byte reads.
BIG = b"".join(b"%d %s\n" % (i, b"x" * (i % 37)) for i in range(8000))
BIG_LINES = BIG.splitlines(keepends=True)
BIG_CASES = [
    (["-n", "3"], b"".join(BIG_LINES[-3:])),
    (["-n", "+7990"], b"".join(BIG_LINES[7989:])),
    (["-n", "+8001"], b""),
    (["--bytes=5000"], BIG[-5000:]),
    (["--bytes=+100000"], BIG[99999:]),
    (["--bytes=+1025"], BIG[1024:]),
]


def run_while_writing(args, write, **kw):
    """Runs vorn with ARGS while another thread calls WRITE to feed its input."""
    writer = threading.Thread(target=write, daemon=True)
    writer.start()
    try:
        return run(args, **kw)
    finally:
        writer.join(timeout=60)


class InputKinds(TempDirTestCase):
    def check(self, feed, cases, data):
        for args, want in cases:
            with self.subTest(args=args):
                self.assertEqual(feed(args, data), (0, want, b""))

    def pipe(self, args, data):
        return run(args, input=data)

    def fifo(self, args, data):
        path = self.path("fifo")
        if not os.path.exists(path):
            os.mkfifo(path)

        def write():
            with open(path, "wb") as f:
                f.write(data)

        return run_while_writing(args + [path], write)

    def socket_stdin(self, args, data):
        ours, theirs = socket.socketpair()
        with ours, theirs:
            def write():
                ours.sendall(data)
                ours.shutdown(socket.SHUT_WR)

            return run_while_writing(args, write, stdin=theirs)

    def terminal_stdin(self, args, data):
        master, slave = pty.openpty()
        try:
            attrs = termios.tcgetattr(slave)
            attrs[3] &= ~termios.ECHO
            termios.tcsetattr(slave, termios.TCSANOW, attrs)
            # In canonical mode the end-of-file character hands over a pending partial
            # line; one at the start of a line makes the read return end of input.
            eof = b"\x04"
            typed = data + (b"" if data.endswith(b"\n") else eof) + eof
            os.write(master, typed)
            return run(args, stdin=slave)
        finally:
            os.close(master)
            os.close(slave)

    def presumed_pipe(self, args, data):
        path = self.write("file", data)
        return run(["---presume-input-pipe"] + args + [path])

    def regular_file(self, args, data):
        path = self.write("file", data)
        return run(args + [path])

    def test_pipe(self):
        self.check(self.pipe, SMALL_CASES, SMALL)
        self.check(self.pipe, BIG_CASES, BIG)

    def test_named_fifo_operand(self):
        self.check(self.fifo, SMALL_CASES, SMALL)
        self.check(self.fifo, BIG_CASES, BIG)

    def test_socket_as_standard_input(self):
        self.check(self.socket_stdin, SMALL_CASES, SMALL)
        self.check(self.socket_stdin, BIG_CASES, BIG)

    def test_terminal_as_standard_input(self):
        self.check(self.terminal_stdin, SMALL_CASES, SMALL)

    def test_regular_file_presumed_a_pipe(self):
        self.check(self.presumed_pipe, SMALL_CASES, SMALL)
        self.check(self.presumed_pipe, BIG_CASES, BIG)
        # The same answers as the seeking strategies give for the file itself.
        self.check(self.regular_file, SMALL_CASES, SMALL)
        self.check(self.regular_file, BIG_CASES, BIG)

    def test_dev_null(self):
        for args, _ in SMALL_CASES:
            with self.subTest(args=args, where="operand"):
                self.assertEqual(run(args + ["/dev/null"]), (0, b"", b""))
            with self.subTest(args=args, where="standard input"):
                with open("/dev/null", "rb") as null:
                    self.assertEqual(run(args, stdin=null), (0, b"", b""))


class StreamReadError(TempDirTestCase):
    def test_directory_presumed_a_pipe(self):
        os.mkdir(self.path("dir"))
        for args in (["-n", "3"], ["--bytes=3"], ["-n", "+2"], ["--bytes=+2"]):
            with self.subTest(args=args):
                self.assertEqual(
                    run(["---presume-input-pipe"] + args + ["dir"], cwd=self.dir),
                    (1, b"", b"vorn: error reading 'dir': Is a directory\n"))

    def test_directory_as_standard_input(self):
        fd = os.open(self.dir, os.O_RDONLY)
        try:
            for args in (["-n", "+2"], ["--bytes=+2"]):
                with self.subTest(args=args):
                    self.assertEqual(
                        run(["---presume-input-pipe"] + args, stdin=fd),
                        (1, b"", b"vorn: error reading 'standard input': Is a directory\n"))
        finally:
            os.close(fd)


if __name__ == "__main__":
    unittest.main()
