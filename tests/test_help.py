"""--help, --version and the pointer to --help after a command-line error."""
import re
import unittest

from cmdline_helpers import TRY_HELP
from vorntest import locale_available, run

# Build settings of the default build.
PACKAGE_NAME = "zorbel"
HOME_PAGE = "https://zorbel.example.org/vorn/"
TRANSLATION_PAGE = "https://zorbel.example.org/translations/"

HELP_BODY = """\
Print the last 10 lines of each FILE to standard output.
With more than one FILE, precede each with a header giving the file name.
With no FILE, or when FILE is -, read standard input.

Mandatory arguments to long options are mandatory for short options too.
  -c, --bytes=K            output the last K bytes; or use -c +K to output
                             bytes starting with the Kth of each file
  -f, --follow[={name|descriptor}]
                           output appended data as the file grows;
                             an absent option argument means 'descriptor'
  -F                       same as --follow=name --retry
  -n, --lines=K            output the last K lines, instead of the last 10;
                             or use -n +K to output starting with the Kth
      --max-unchanged-stats=N
                           with --follow=name, reopen a FILE which has not
                             changed size after N (default 5) iterations
                             to see if it has been unlinked or renamed
                             (this is the usual case of rotated log files);
                             with inotify, this option is rarely useful
      --pid=PID            with -f, terminate after process ID, PID dies
  -q, --quiet, --silent    never output headers giving file names
      --retry              keep trying to open a file if it is inaccessible
  -s, --sleep-interval=N   with -f, sleep for approximately N seconds
                             (default 1.0) between iterations;
                             with inotify and --pid=P, check process P at
                             least once every N seconds
  -v, --verbose            always output headers giving file names
      --help     display this help and exit
      --version  output version information and exit

If the first character of K (the number of bytes or lines) is a '+',
print beginning with the Kth item from the start of each file, otherwise,
print the last K items in the file.  K may have a multiplier suffix:
b 512, kB 1000, K 1024, MB 1000*1000, M 1024*1024,
GB 1000*1000*1000, G 1024*1024*1024, and so on for T, P, E, Z, Y.

With --follow (-f), vorn defaults to following the file descriptor, which
means that even if a vorn'ed file is renamed, vorn will continue to track
its end.  This default behavior is not desirable when you really want to
track the actual name of the file, not the file descriptor (e.g., log
rotation).  Use --follow=name in that case.  That causes vorn to track the
named file in a way that accommodates renaming, removal and creation.
"""


def expected_help(full_name, short_name, translation_line=True):
    text = f"Usage: {full_name} [OPTION]... [FILE]...\n" + HELP_BODY
    text += f"\n{PACKAGE_NAME} online help: <{HOME_PAGE}>\n"
    if translation_line:
        text += f"Report {short_name} translation bugs to <{TRANSLATION_PAGE}>\n"
    text += f"For complete documentation, run: info zorbel '{short_name} invocation'\n"
    return text.encode()


def run_to_full_device(args):
    with open("/dev/full", "wb") as full:
        status, _, err = run(args, stdout=full)
    return status, err


class Help(unittest.TestCase):
    def test_help_in_the_c_locale(self):
        for argv0, short in (("vorn", "vorn"), ("/usr/bin/vorn", "vorn"),
                             ("./bin//vorn", "vorn"), ("//odd/path/vorn/", "vorn/"),
                             ("//", "")):
            with self.subTest(argv0=argv0):
                self.assertEqual(run(["--help"], argv0=argv0),
                                 (0, expected_help(argv0, short), b""))

    def test_help_wins_over_everything_after_it(self):
        self.assertEqual(run(["--help", "--bogus", "-n", "x", "/nonexistent/file"]),
                         (0, expected_help("vorn", "vorn"), b""))
        self.assertEqual(run(["--he"]), (0, expected_help("vorn", "vorn"), b""))

    def test_translation_line_depends_on_the_messages_locale(self):
        if not locale_available("en_US.UTF-8"):
            self.skipTest("en_US.UTF-8 locale not available")
        english = expected_help("vorn", "vorn", translation_line=False)
        cases = [
            ({"LC_ALL": "en_US.UTF-8"}, english),
            ({"LC_ALL": None, "LANG": "C", "LC_MESSAGES": "en_US.UTF-8"}, english),
            ({"LC_ALL": None, "LANG": "en_US.UTF-8", "LC_MESSAGES": "C"},
             expected_help("vorn", "vorn")),
            ({"LC_ALL": "POSIX"}, expected_help("vorn", "vorn")),
        ]
        if locale_available("de_DE.UTF-8"):
            cases.append(({"LC_ALL": "de_DE.UTF-8"}, expected_help("vorn", "vorn")))
        for extra, expected in cases:
            with self.subTest(env=extra):
                self.assertEqual(run(["--help"], extra_env=extra), (0, expected, b""))

    def test_pointer_to_help_names_the_program_as_invoked(self):
        status, out, err = run(["--bogus"], argv0="/usr/bin/vorn")
        self.assertEqual((status, out), (1, b""))
        self.assertEqual(err.splitlines(keepends=True)[-1],
                         b"Try '/usr/bin/vorn --help' for more information.\n")
        self.assertEqual(err.count(b"Try '"), 1)

    def test_pointer_after_a_bad_follow_word(self):
        status, out, err = run(["--follow=x"])
        self.assertEqual((status, out), (1, b""))
        self.assertTrue(err.endswith(b"  - 'name'\n" + TRY_HELP), err)


class Version(unittest.TestCase):
    def test_version_parts_in_order(self):
        status, out, err = run(["--version"])
        self.assertEqual((status, err), (0, b""))
        m = re.fullmatch(
            rb"vorn \((?P<package>[^()\n]+)\) (?P<version>[^ \n]+)\n"
            rb"(?P<notice>[^\n]*\(C\) 2\d{3} [^\n]+)\n"
            rb"(?P<licence>(?:[^\n]+\n){3})\n"
            rb"Written by (?P<a>[^,\n]+), (?P<b>[^,\n]+), (?P<c>[^,\n]+),\n"
            rb"and (?P<d>[^,\n]+)\.\n", out)
        self.assertIsNotNone(m, out)
        self.assertEqual(m["package"], PACKAGE_NAME.encode())
        self.assertEqual(len({m["a"], m["b"], m["c"], m["d"]}), 4, out)

    def test_version_wins_over_what_follows(self):
        first = run(["--version"])
        self.assertEqual(run(["--version", "--help", "--bogus"]), first)
        self.assertEqual(run(["--vers"]), first)


class WriteErrors(unittest.TestCase):
    def test_help_and_version_to_a_full_device(self):
        for args in (["--help"], ["--version"]):
            with self.subTest(args=args):
                self.assertEqual(run_to_full_device(args),
                                 (1, b"vorn: write error: No space left on device\n"))


if __name__ == "__main__":
    unittest.main()
