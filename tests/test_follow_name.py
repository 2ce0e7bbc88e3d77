"""Following by name: rotation, removal, permissions and type changes under a followed
name, and --retry."""
import os
import unittest

from followtest import FollowTestCase
from vorntest import append, unprivileged_user

FAST = ["-s", "0.02", "--max-unchanged-stats=1"]
REPLACED = b"vorn: 'a' has been replaced;  following end of new file\n"
INACCESSIBLE = b"vorn: 'a' has become inaccessible: No such file or directory\n"
APPEARED = b"vorn: 'a' has appeared;  following end of new file\n"


class Rotation(FollowTestCase):
    def test_rename_and_recreate(self):
        # The default count of quiet passes before a re-check, and a short one.
        for args in (["-F"] + FAST, ["--follow=name", "-s", "0.02"]):
            with self.subTest(args=args):
                a = self.write("a", "old\n")
                f = self.follow(args + ["a"])
                f.wait_out(b"old\n")
                with f.paused():
                    os.rename(a, self.path("a.1"))
                    self.write("a", "new1\n")
                f.wait_err(REPLACED)
                f.wait_out(b"old\nnew1\n")
                # The old file is no longer read.
                append(self.path("a.1"), "lost\n")
                append(a, "new2\n")
                f.wait_out(b"old\nnew1\nnew2\n")
                f.stop()
                self.assertEqual(f.err(), REPLACED)

    def test_removed_then_created_again(self):
        a = self.write("a", "a1\n")
        b = self.write("b", "b1\n")
        f = self.follow(["-F"] + FAST + ["a", "b"])
        out = b"==> a <==\na1\n\n==> b <==\nb1\n"
        f.wait_out(out)
        # Held open so that the new file cannot reuse its inode number and pass for
        # the old one coming back.
        with open(a, "rb"):
            os.unlink(a)
            f.wait_err(INACCESSIBLE)
            # Several passes while it stays away: reported once.
            for _ in range(3):
                out = self.tick(f, b, out)
            self.assertEqual(f.err(), INACCESSIBLE)
            self.write("a", "a2\n")
        out += b"\n==> a <==\na2\n"
        f.wait_out(out)
        f.wait_err(INACCESSIBLE + APPEARED)
        f.stop()

    def test_moved_away_and_back(self):
        a = self.write("a", "a1\na2\n")
        f = self.follow(["-F"] + FAST + ["a"])
        f.wait_out(b"a1\na2\n")
        os.rename(a, self.path("away"))
        f.wait_err(INACCESSIBLE)
        os.rename(self.path("away"), a)
        # The same file again: no message, and its whole content once more.
        f.wait_out(b"a1\na2\na1\na2\n")
        append(a, "a3\n")
        f.wait_out(b"a1\na2\na1\na2\na3\n")
        f.stop()
        self.assertEqual(f.err(), INACCESSIBLE)

    def test_replaced_by_a_symbolic_link(self):
        a = self.write("a", "a1\n")
        o = self.write("o", "other\n")
        f = self.follow(["-F"] + FAST + ["a"])
        f.wait_out(b"a1\n")
        with f.paused():
            os.unlink(a)
            os.symlink("o", a)
        f.wait_err(REPLACED)
        f.wait_out(b"a1\nother\n")
        append(o, "more\n")
        f.wait_out(b"a1\nother\nmore\n")
        f.stop()
        self.assertEqual(f.err(), REPLACED)

    def test_replaced_by_a_directory_is_given_up(self):
        a = self.write("a", "a1\n")
        b = self.write("b", "b1\n")
        f = self.follow(["-F"] + FAST + ["a", "b"])
        out = b"==> a <==\na1\n\n==> b <==\nb1\n"
        f.wait_out(out)
        with f.paused():
            os.unlink(a)
            os.mkdir(a)
        err = (b"vorn: 'a' has been replaced with an unvornable file; "
               b"giving up on this name\n")
        f.wait_err(err)
        # Never looked at again, even once a file is back under the name.
        os.rmdir(a)
        self.write("a", "back\n")
        for _ in range(3):
            out = self.tick(f, b, out)
        f.stop()
        self.assertEqual((f.out(), f.err()), (out, err))


class Permissions(FollowTestCase):
    def user(self):
        # Root reads anything: drop to an unprivileged account when running as root.
        if os.geteuid() != 0:
            return None
        user = unprivileged_user()
        if user is None:
            self.skipTest("no unprivileged account to run as")
        return user

    def test_inaccessible_then_accessible_again(self):
        a = self.write("a", "x\n")
        f = self.follow(["-F"] + FAST + ["a"], user=self.user())
        f.wait_out(b"x\n")
        os.chmod(a, 0)
        err = b"vorn: 'a' has become inaccessible: Permission denied\n"
        f.wait_err(err)
        os.chmod(a, 0o644)
        err += b"vorn: 'a' has become accessible\n"
        f.wait_err(err)
        f.wait_out(b"x\nx\n")
        append(a, "y\n")
        f.wait_out(b"x\nx\ny\n")
        f.stop()
        self.assertEqual(f.err(), err)

    def test_repeated_failure_reported_once_without_retry(self):
        a = self.write("a", "a1\n")
        b = self.write("b", "b1\n")
        f = self.follow(["--follow=name"] + FAST + ["a", "b"], user=self.user())
        out = b"==> a <==\na1\n\n==> b <==\nb1\n"
        f.wait_out(out)
        os.chmod(a, 0)
        # The new permission bits are a change, seen before the name is re-checked.
        out += b"\n==> a <==\n"
        f.wait_out(out)
        err = b"vorn: a: Permission denied\n"
        f.wait_err(err)
        out = self.tick(f, b, out, header=b"\n==> b <==\n")
        for _ in range(2):
            out = self.tick(f, b, out)
        self.assertEqual(f.err(), err)
        os.chmod(a, 0o644)
        err += b"vorn: 'a' has become accessible\n"
        f.wait_err(err)
        out += b"\n==> a <==\na1\n"
        f.wait_out(out)
        f.stop()
        self.assertEqual(f.err(), err)


class Retry(FollowTestCase):
    def test_retry_by_descriptor_waits_for_the_first_open(self):
        f = self.follow(["-f", "--retry", "-s", "0.02", "a"])
        err = (b"vorn: warning: --retry only effective for the initial open\n"
               b"vorn: cannot open 'a' for reading: No such file or directory\n")
        f.wait_err(err)
        a = self.write("a", "x\n")
        err += APPEARED
        f.wait_err(err)
        f.wait_out(b"x\n")
        append(a, "y\n")
        f.wait_out(b"x\ny\n")
        # From then on the descriptor is followed, wherever the file goes.
        os.rename(a, self.path("moved"))
        append(self.path("moved"), "z\n")
        f.wait_out(b"x\ny\nz\n")
        f.stop()
        self.assertEqual(f.err(), err)


if __name__ == "__main__":
    unittest.main()
