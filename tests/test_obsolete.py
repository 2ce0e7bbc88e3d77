"""The historical one-argument forms (-20, +5, -5c, -3lf...) and when they apply."""
import unittest

from cmdline_helpers import Background
from vorntest import TempDirTestCase, append, lines, run

NEW_STANDARD = {"_POSIX2_VERSION": "200112"}


def invalid_context(digit):
    return f"vorn: option used in invalid context -- {digit}\n".encode()


class Forms(TempDirTestCase):
    """What each accepted form sets: the count, the unit, counting from the start."""

    def setUp(self):
        super().setUp()
        self.data = lines(1, 2000)  # 8893 bytes: more than -b's 5120
        self.f = self.write("f", self.data)

    def test_forms_on_a_file(self):
        d = self.data
        cases = [
            ("-20", lines(1981, 2000)),
            ("-1", b"2000\n"),
            ("+5", d[d.index(b"\n5\n") + 1:]),
            ("+1995", lines(1995, 2000)),
            ("+0", d),
            ("+1", d),
            ("+", lines(10, 2000)),
            ("-5c", d[-5:]),
            ("-5l", lines(1996, 2000)),
            ("+10c", d[9:]),
            ("+10l", lines(10, 2000)),
            ("-5b", d[-2560:]),
            ("-10b", d[-5120:]),
            ("-b", d[-5120:]),
            ("+2b", d[1023:]),
            ("-c", d[-10:]),
            ("-l", lines(1991, 2000)),
            # Counts up to the largest value fit.
            ("-18446744073709551615", d),
            ("-36028797018963967b", d),
        ]
        for form, expected in cases:
            with self.subTest(form=form):
                self.assertEqual(run([form, self.f]), (0, expected, b""))

    def test_hyphen_alone_reads_standard_input(self):
        self.assertEqual(run(["-"], input=self.data), (0, lines(1991, 2000), b""))
        self.assertEqual(run(["-3"], input=self.data), (0, lines(1998, 2000), b""))
        # The first "-" is the form, the second the one input: no header.
        self.assertEqual(run(["-", "-"], input=b"a\n"), (0, b"a\n", b""))

    def test_zero_count_exits_at_once(self):
        self.assertEqual(run(["-0", "/nonexistent/file"]), (0, b"", b""))
        self.assertEqual(run(["-0c", "/nonexistent/file"]), (0, b"", b""))


class Shapes(TempDirTestCase):
    """The first argument is a form only when at most one operand follows."""

    def test_taken(self):
        f = self.write("f", lines(1, 20))
        cases = [
            (["-5", f], lines(16, 20)),
            (["-5", "--", f], lines(16, 20)),
            (["+18", "--", f], lines(18, 20)),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                self.assertEqual(run(args), (0, expected, b""))
        for args in (["-5", "-"], ["-5", "--"], ["-5"]):
            with self.subTest(args=args):
                self.assertEqual(run(args, input=lines(1, 20)), (0, lines(16, 20), b""))

    def test_not_taken(self):
        f = self.write("f", lines(1, 20))
        cases = [
            (["-5", f, f], "5"),
            (["-5", "--", f, f], "5"),
            (["-5", "-n", "3"], "5"),
            (["-5", "-v", f], "5"),
            (["-5x", f], "5"),
            (["-5n", f], "5"),
            (["-5cl", f], "5"),
            (["-n", "5", "-3", f], "3"),
            (["-q", "-7", f], "7"),
        ]
        for args, digit in cases:
            with self.subTest(args=args):
                self.assertEqual(run(args), (1, b"", invalid_context(digit)))

    def test_not_taken_plus_is_a_file_name(self):
        # "+5x" is no form, so it is an operand like any other.
        self.write("+5x", "plus\n")
        self.write("f", "f1\n")
        self.assertEqual(run(["+5x", "f"], cwd=self.dir),
                         (0, b"==> +5x <==\nplus\n\n==> f <==\nf1\n", b""))


class TooLarge(unittest.TestCase):
    """A count beyond 2^64 - 1, with or without the b multiplier, is fatal."""

    def test_too_large(self):
        for form in ("-18446744073709551616", "+99999999999999999999",
                     "-99999999999999999999c", "-99999999999999999999lf",
                     "-36028797018963968b", "+36028797018963968bf"):
            with self.subTest(form=form):
                self.assertEqual(
                    run([form, "/nonexistent/file"]),
                    (1, b"", f"vorn: number in '{form}' is too large\n".encode()))


class PosixVersion(TempDirTestCase):
    """_POSIX2_VERSION of 200112 or more turns off '+' forms and a bare -c."""

    def setUp(self):
        super().setUp()
        self.write("+5", "plus file\n")
        self.write("5", lines(1, 20))
        self.write("file", lines(1, 20))

    def run_here(self, args, version, data=b"stdin data\n"):
        extra = {} if version is None else {"_POSIX2_VERSION": version}
        return run(args, input=data, cwd=self.dir, extra_env=extra)

    def test_plus_form(self):
        as_count = (0, lines(5, 20), b"")
        as_name = (0, b"==> +5 <==\nplus file\n\n==> file <==\n" + lines(11, 20), b"")
        cases = [
            (None, as_count), ("199209", as_count), ("200111", as_count),
            ("", as_count), ("200112x", as_count), ("x", as_count),
            ("200112", as_name), ("200809", as_name), (" 200112", as_name),
            ("+200112", as_name), ("99999999999999999999", as_name),
        ]
        for version, expected in cases:
            with self.subTest(version=version):
                self.assertEqual(self.run_here(["+5", "file"], version), expected)

    def test_bare_c(self):
        obsolete = (0, lines(1, 20)[-10:], b"")  # the file "5"
        option = (0, b"data\n", b"")  # -c 5 of standard input
        cases = [(None, obsolete), ("", obsolete), ("200112x", obsolete),
                 ("200112", option)]
        for version, expected in cases:
            with self.subTest(version=version):
                self.assertEqual(self.run_here(["-c", "5"], version), expected)

    def test_digits_stay_forms(self):
        for args, expected in ((["-5", "file"], lines(16, 20)),
                               (["-3c", "file"], b"20\n"),
                               (["-b", "file"], lines(1, 20))):
            with self.subTest(args=args):
                self.assertEqual(self.run_here(args, "200112"), (0, expected, b""))
        # A lone "-" is standard input either way.
        self.assertEqual(self.run_here(["-"], "200112"), (0, b"stdin data\n", b""))


class FollowForms(TempDirTestCase):
    """A trailing f follows by descriptor with the count of the form."""

    def test_follow_forms(self):
        cases = [
            ("-3lf", lines(18, 20)),
            ("-2f", lines(19, 20)),
            ("+19cf", lines(1, 20)[18:]),
            ("-4cf", b"\n20\n"),
            ("-f", lines(11, 20)),
        ]
        for form, initial in cases:
            with self.subTest(form=form):
                name = form.strip("-+")
                f = self.write(name, lines(1, 20))
                bg = Background([form, f], self.dir)
                self.addCleanup(bg.stop)
                self.assertEqual(bg.wait_out(initial), initial)
                append(f, b"new\n")
                self.assertEqual(bg.wait_out(initial + b"new\n"), initial + b"new\n")
                self.assertTrue(bg.running())
                bg.stop()
                self.assertEqual(bg.err(), b"")

    def test_follow_form_follows_the_descriptor(self):
        # Following by name would refuse "-": the form never selects it.
        self.assertEqual(run(["-2f", "-"], input=lines(1, 5)), (0, lines(4, 5), b""))


if __name__ == "__main__":
    unittest.main()
