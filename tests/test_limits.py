"""Resource limits that the system enforces for real: a small address space while a stream
is buffered, and too few descriptors for every followed file."""
import resource
import subprocess
import threading
import unittest

from faultinject import Background
from vorntest import TempDirTestCase, append, binary, env

LIMIT_AS = 96 << 20


def limit_address_space():
    resource.setrlimit(resource.RLIMIT_AS, (LIMIT_AS, LIMIT_AS))


class AddressSpace(TempDirTestCase):
    def test_buffering_more_than_the_limit_ends_with_memory_exhausted(self):
        chunk = (b"x" * 63 + b"\n") * 16384  # 1 MiB of lines
        for args in (["--bytes=1G"], ["--lines=1G"]):
            with self.subTest(args=args):
                p = subprocess.Popen(["vorn"] + args, executable=binary(),
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, env=env(),
                                     preexec_fn=limit_address_space)
                fed = []

                def feed():
                    # Twice the limit, unless the program gives up first.
                    try:
                        for _ in range(2 * (LIMIT_AS >> 20)):
                            p.stdin.write(chunk)
                            fed.append(len(chunk))
                        p.stdin.close()
                    except (BrokenPipeError, ValueError):
                        pass

                writer = threading.Thread(target=feed)
                writer.start()
                out = p.stdout.read()
                err = p.stderr.read()
                status = p.wait(120)
                writer.join(120)
                self.assertEqual((status, out, err), (1, b"", b"vorn: memory exhausted\n"))
                # The program really read past what the limit lets it hold.
                self.assertGreater(sum(fed), LIMIT_AS // 2)


class Descriptors(TempDirTestCase):
    def test_files_beyond_the_descriptor_limit_are_reported_and_the_rest_followed(self):
        limit = 16  # 0 to 2 are taken: 13 files fit
        names = [f"f{i}" for i in range(20)]
        for name in names:
            self.write(name, f"{name}\n")
        bg = Background(
            self.dir, ["-s", "0.02", "-f"] + names,
            preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit)))
        self.addCleanup(bg.stop)
        opened = names[:limit - 3]
        first = "\n".join(f"==> {n} <==\n{n}\n" for n in opened).encode()
        self.assertTrue(bg.wait_out(lambda o: o == first))
        append(self.path("f0"), b"more\n")
        self.assertTrue(bg.wait_out(lambda o: o == first + b"\n==> f0 <==\nmore\n"))
        self.assertEqual(bg.stop(), -15)
        # Each failure is reported once, although every iteration tries the name again.
        self.assertEqual(bg.err(), "".join(
            f"vorn: cannot open '{n}' for reading: Too many open files\n"
            for n in names[limit - 3:]).encode())


if __name__ == "__main__":
    unittest.main()
