"""A bad --follow word, and names quoted in messages, as the built program shows them."""
import unittest

from cmdline_helpers import TRY_HELP
from vorntest import TempDirTestCase, run

LQ = "\u2018".encode()
RQ = "\u2019".encode()


def q(text, utf8):
    """TEXT (bytes) between the quotation marks of the C or a UTF-8 locale."""
    return LQ + text + RQ if utf8 else b"'" + text + b"'"


class BadFollowWord(TempDirTestCase):
    def test_report_in_the_c_and_a_utf8_locale(self):
        for locale in ("C", "C.UTF-8"):
            utf8 = locale != "C"
            valid = (b"Valid arguments are:\n  - " + q(b"descriptor", utf8) + b"\n  - "
                     + q(b"name", utf8) + b"\n")
            cases = [
                ("x", b"invalid argument " + q(b"x", utf8)),
                ("", b"ambiguous argument " + q(b"", utf8)),
                ("Name", b"invalid argument " + q(b"Name", utf8)),
                ("names", b"invalid argument " + q(b"names", utf8)),
            ]
            for word, complaint in cases:
                with self.subTest(locale=locale, word=word):
                    # The operand exists: nothing may be read before the report ends
                    # the program.
                    f = self.write("f", "data\n")
                    self.assertEqual(
                        run(["--follow=" + word, f], extra_env={"LC_ALL": locale}),
                        (1, b"", b"vorn: " + complaint + b" for " + q(b"--follow", utf8)
                         + b"\n" + valid + TRY_HELP))


class QuotedNames(TempDirTestCase):
    def test_file_names_with_odd_bytes(self):
        cases = [
            (b"a\nb", b"a\\nb", b"a\\nb"),
            (b"it's", b"it\\'s", b"it's"),
            (b"x\xe2\x80\x99y", b"x\\342\\200\\231y", b"x\\\xe2\x80\x99y"),
            (b"\xff", b"\\377", b"\\377"),
        ]
        for name, in_c, in_utf8 in cases:
            path = self.dir.encode() + b"/" + name
            shown_dir = self.dir.encode() + b"/"
            for locale, shown in (("C", q(shown_dir + in_c, False)),
                                  ("C.UTF-8", q(shown_dir + in_utf8, True))):
                with self.subTest(name=name, locale=locale):
                    self.assertEqual(
                        run([path], extra_env={"LC_ALL": locale}),
                        (1, b"", b"vorn: cannot open " + shown
                         + b" for reading: No such file or directory\n"))


if __name__ == "__main__":
    unittest.main()
