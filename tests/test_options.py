"""Options: argument checks, their messages, the warnings, and how settings combine."""
import os
import pty
import subprocess
import unittest

from cmdline_helpers import TRY_HELP, Background
from vorntest import TempDirTestCase, append, dead_pid, lines, run, wait_for

TWENTY_NINES = "9" * 20
NO_SUCH = "/nonexistent/file"


class BadArguments(TempDirTestCase):
    """Every refused option argument: one line on stderr, status 1, no input opened."""

    def test_refused_arguments(self):
        cases = [
            (["-n", "--5"], "-5: invalid number of lines"),
            (["-n", "1x"], "1x: invalid number of lines"),
            (["-n", "1B"], "1B: invalid number of lines"),
            (["-n", "1KBx"], "1KBx: invalid number of lines"),
            (["-n", "abc"], "abc: invalid number of lines"),
            (["-n", ""], ": invalid number of lines"),
            (["-n", "-"], ": invalid number of lines"),
            (["-n", TWENTY_NINES], TWENTY_NINES + ": invalid number of lines"),
            (["-n", "16E"], "16E: invalid number of lines"),
            (["--lines=+x"], "+x: invalid number of lines"),
            (["-c", "1x"], "1x: invalid number of bytes"),
            (["-c", "--5"], "-5: invalid number of bytes"),
            (["--bytes", TWENTY_NINES], TWENTY_NINES + ": invalid number of bytes"),
            (["--bytes=1 "], "1 : invalid number of bytes"),
            (["--max-unchanged-stats=1k"],
             "1k: invalid maximum number of unchanged stats between opens"),
            (["--max-unchanged-stats=-1"],
             "-1: invalid maximum number of unchanged stats between opens"),
            (["--max-unchanged-stats=abc"],
             "abc: invalid maximum number of unchanged stats between opens"),
            (["--max-unchanged-stats=" + TWENTY_NINES],
             TWENTY_NINES + ": invalid maximum number of unchanged stats between opens"),
            (["--pid=2147483648"], "2147483648: invalid PID"),
            (["--pid=-1"], "-1: invalid PID"),
            (["--pid=abc"], "abc: invalid PID"),
            (["--pid=1k"], "1k: invalid PID"),
            (["--pid="], ": invalid PID"),
            (["-s", "-1"], "-1: invalid number of seconds"),
            (["-s", "nan"], "nan: invalid number of seconds"),
            (["-s", "1,5"], "1,5: invalid number of seconds"),
            (["-s", "abc"], "abc: invalid number of seconds"),
            (["-s", ""], ": invalid number of seconds"),
            (["--sleep-interval=1e999"], "1e999: invalid number of seconds"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                # The operand does not exist: a complaint about it would show that
                # the program went on past the bad argument.
                self.assertEqual(run(args + [NO_SUCH]),
                                 (1, b"", b"vorn: " + message.encode() + b"\n"))

    def test_decimal_comma_refused_in_a_comma_locale(self):
        status, out, err = run(["-s", "1,5", NO_SUCH],
                               extra_env={"LC_ALL": "de_DE.UTF-8"})
        self.assertEqual((status, out, err),
                         (1, b"", b"vorn: 1,5: invalid number of seconds\n"))

    def test_bad_follow_word(self):
        valid = b"Valid arguments are:\n  - 'descriptor'\n  - 'name'\n"
        self.assertEqual(
            run(["--follow=x", NO_SUCH]),
            (1, b"", b"vorn: invalid argument 'x' for '--follow'\n" + valid + TRY_HELP))
        self.assertEqual(
            run(["--follow=", NO_SUCH]),
            (1, b"", b"vorn: ambiguous argument '' for '--follow'\n" + valid + TRY_HELP))


class AcceptedArguments(TempDirTestCase):
    """Values at the edges of what is allowed are taken without a word."""

    def test_accepted_without_following(self):
        f = self.write("f", lines(1, 20))
        cases = [
            ["-s", "0.5"], ["-s", "0"], ["-s", "1e-3"], ["-s", "inf"], ["-s", ".5"],
            ["--sleep-interval=1e-999"],
            ["--max-unchanged-stats=0"],
            ["--max-unchanged-stats=18446744073709551615"],
            # 0 means no process, so there is nothing to warn about.
            ["--pid=0"],
            ["---disable-inotify"],
        ]
        for args in cases:
            with self.subTest(args=args):
                self.assertEqual(run(args + [f]), (0, lines(11, 20), b""))

    def test_largest_pid_accepted(self):
        # The largest process ID is refused by nothing but the "useless" warning.
        f = self.write("f", lines(1, 3))
        self.assertEqual(
            run(["--pid=2147483647", f]),
            (0, lines(1, 3),
             b"vorn: warning: PID ignored; --pid=PID is useful only when following\n"))

    def test_presume_input_pipe_reads_a_file_as_a_stream(self):
        f = self.write("f", lines(1, 20))
        self.assertEqual(run(["---presume-input-pipe", "-n", "2", f]),
                         (0, lines(19, 20), b""))
        self.assertEqual(run(["---pre", "-c", "3", f]), (0, b"20\n", b""))


class Counts(TempDirTestCase):
    """How -n and -c set the count, the unit and counting from the start."""

    def test_count_settings(self):
        f = self.write("f", lines(1, 20))
        cases = [
            (["-n", "3"], lines(18, 20)),
            (["-n", "-3"], lines(18, 20)),
            (["--lines=3"], lines(18, 20)),
            (["--lin=3"], lines(18, 20)),
            (["--li", "3"], lines(18, 20)),
            (["-n3"], lines(18, 20)),
            (["-n", "+18"], lines(18, 20)),
            (["-n", "+0"], lines(1, 20)),
            (["-n", "+1"], lines(1, 20)),
            # A later -n changes the count, but counting from the start stays on.
            (["-n", "+5", "-n", "3"], lines(3, 20)),
            (["-n", "+5", "-n", "-3"], lines(3, 20)),
            # The unit follows the last option, from_start stays set.
            (["-c", "+5", "-n", "19"], lines(19, 20)),
            (["-n", "+5", "-c", "4"], lines(1, 20)[3:]),
            (["-n", "+5", "-c", "48"], lines(1, 20)[47:]),
            # Only a first character '+' counts from the start.
            (["-n", " +5"], lines(16, 20)),
            (["-n", " 5"], lines(16, 20)),
            (["-c", "3"], b"20\n"),
            (["--bytes=-3"], b"20\n"),
            (["-c", "+49"], lines(1, 20)[48:]),
            (["--by=+49"], lines(1, 20)[48:]),
            (["-c", "3", "-n", "2"], lines(19, 20)),
            (["-n", "2", "-c", "3"], b"20\n"),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                self.assertEqual(run(args + [f]), (0, expected, b""))

    def test_multiplier_suffixes(self):
        many = self.write("many", lines(1, 3000))
        data = lines(1, 3000)
        cases = [
            (["-n", "2k"], lines(953, 3000)),
            (["-n", "K"], lines(1977, 3000)),
            (["-n", "1kB"], lines(2001, 3000)),
            (["-c", "1kB"], data[-1000:]),
            (["-c", "1KiB"], data[-1024:]),
            (["-c", "1K"], data[-1024:]),
            (["-c", "2b"], data[-1024:]),
            (["-c", "1KD"], data[-1000:]),
            (["-c", "+1KiB"], data[1023:]),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                self.assertEqual(run(args + [many]), (0, expected, b""))

    def test_zero_count_exits_before_opening_anything(self):
        for args in (["-n", "0"], ["-c", "0"], ["-n", "-0"], ["--lines=0"]):
            with self.subTest(args=args):
                self.assertEqual(run(args + [NO_SUCH, "-"]), (0, b"", b""))

    def test_plus_zero_opens_every_input(self):
        f = self.write("f", lines(1, 3))
        for args in (["-n", "+0"], ["-c", "+0"]):
            with self.subTest(args=args):
                self.assertEqual(
                    run(args + ["-q", f, NO_SUCH]),
                    (1, lines(1, 3), b"vorn: cannot open '/nonexistent/file' for reading: "
                                     b"No such file or directory\n"))

    def test_zero_lines_while_following_does_not_exit(self):
        f = self.write("f", lines(1, 3))
        bg = Background(["-n", "0", "-f", "-s", "0.05", f], self.dir)
        self.addCleanup(bg.stop)

        # An append made before the program reached the end of the file is not new
        # to it, so keep appending until one shows up.
        def appended_shows():
            append(f, b"new\n")
            return bg.out() or not bg.running()

        wait_for(appended_shows, interval=0.1)
        out = bg.out()
        self.assertTrue(out and out == b"new\n" * out.count(b"new\n"), out)
        self.assertTrue(bg.running())
        self.assertEqual(bg.err(), b"")


class Headers(TempDirTestCase):
    """Header lines: -q, -v and their long forms, the default, repeated names."""

    def test_header_modes(self):
        a = self.write("a", "a1\na2\n")
        b = self.write("b", "b1\n")
        head_a, head_b = f"==> {a} <==\n".encode(), f"==> {b} <==\n".encode()
        both = head_a + b"a1\na2\n\n" + head_b + b"b1\n"
        cases = [
            ([a, b], both),
            (["-q", a, b], b"a1\na2\nb1\n"),
            (["--quiet", a, b], b"a1\na2\nb1\n"),
            (["--silent", a, b], b"a1\na2\nb1\n"),
            (["--si", a, b], b"a1\na2\nb1\n"),
            ([a], b"a1\na2\n"),
            (["-v", a], head_a + b"a1\na2\n"),
            (["--verbose", a], head_a + b"a1\na2\n"),
            # The later of -q and -v wins.
            (["-q", "-v", a], head_a + b"a1\na2\n"),
            (["-v", "-q", a, b], b"a1\na2\nb1\n"),
            # The same name twice is two inputs.
            ([a, a], head_a + b"a1\na2\n\n" + head_a + b"a1\na2\n"),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                self.assertEqual(run(args), (0, expected, b""))

    def test_standard_input_twice_and_implicit(self):
        self.assertEqual(run([], input=b"x\ny\n"), (0, b"x\ny\n", b""))
        self.assertEqual(run(["-n", "2", "-", "-"], input=b"x\ny\n"),
                         (0, b"==> standard input <==\nx\ny\n\n"
                             b"==> standard input <==\n", b""))

    def test_missing_input_does_not_stop_the_others(self):
        a = self.write("a", "a1\n")
        status, out, err = run([NO_SUCH, a])
        self.assertEqual((status, out, err),
                         (1, f"==> {a} <==\na1\n".encode(),
                          b"vorn: cannot open '/nonexistent/file' for reading: "
                          b"No such file or directory\n"))


class ScannerComplaints(unittest.TestCase):
    """Options the scanner refuses: its own message, then exactly one pointer to --help."""

    def assert_refused(self, args, first_line=None):
        status, out, err = run(args)
        self.assertEqual((status, out), (1, b""))
        self.assertTrue(err.endswith(TRY_HELP), err)
        self.assertEqual(err.count(b"Try '"), 1, err)
        complaint = err[:-len(TRY_HELP)]
        self.assertTrue(complaint.startswith(b"vorn: ") and complaint.endswith(b"\n"), err)
        if first_line is not None:
            self.assertEqual(complaint, first_line)
        return complaint

    def test_ambiguous_abbreviation(self):
        complaint = self.assert_refused(["--s", NO_SUCH])
        self.assertIn(b"--s", complaint)

    def test_unrecognised_options(self):
        self.assertIn(b"--bogus", self.assert_refused(["--bogus", NO_SUCH]))
        self.assert_refused(["-x", NO_SUCH], b"vorn: invalid option -- 'x'\n")
        self.assert_refused(["-n"], b"vorn: option requires an argument -- 'n'\n")
        self.assertIn(b"--retry", self.assert_refused(["--retry=1", NO_SUCH]))
        self.assertIn(b"--pid", self.assert_refused(["--pid"]))

    def test_help_and_version_after_a_bad_option(self):
        for later in ("--help", "--version"):
            with self.subTest(later=later):
                self.assertIn(b"--bogus", self.assert_refused(["--bogus", later]))
                self.assert_refused(["-x", later], b"vorn: invalid option -- 'x'\n")

    def test_hidden_options_need_three_dashes(self):
        self.assert_refused(["--disable-inotify"])
        self.assert_refused(["-presume-input-pipe"])


class Warnings(TempDirTestCase):
    """Options that make no sense together are named on stderr, in a fixed order."""

    RETRY_IGNORED = (b"vorn: warning: --retry ignored; "
                     b"--retry is useful only when following\n")
    RETRY_INITIAL = b"vorn: warning: --retry only effective for the initial open\n"
    PID_IGNORED = b"vorn: warning: PID ignored; --pid=PID is useful only when following\n"

    def test_warnings_without_following(self):
        f = self.write("f", lines(1, 3))
        cases = [
            (["--retry"], self.RETRY_IGNORED),
            (["--pid=1"], self.PID_IGNORED),
            (["--retry", "--pid=1"], self.RETRY_IGNORED + self.PID_IGNORED),
            (["--pid=1", "--retry"], self.RETRY_IGNORED + self.PID_IGNORED),
        ]
        for args, err in cases:
            with self.subTest(args=args):
                self.assertEqual(run(args + [f]), (0, lines(1, 3), err))

    def test_retry_ignored_means_no_retry(self):
        # --retry without following is switched off: a missing file is simply an error.
        self.assertEqual(run(["--retry", NO_SUCH]),
                         (1, b"", self.RETRY_IGNORED +
                          b"vorn: cannot open '/nonexistent/file' for reading: "
                          b"No such file or directory\n"))

    def test_warnings_while_following(self):
        # A dead --pid process lets the follow loop end by itself.
        f = self.write("f", lines(1, 3))
        gone = str(dead_pid())
        cases = [
            (["-F", "-f"], self.RETRY_INITIAL),
            (["-f", "--retry"], self.RETRY_INITIAL),
            (["--retry", "--follow"], self.RETRY_INITIAL),
            (["--follow=d", "--retry"], self.RETRY_INITIAL),
            # Following by name is what --retry is for.
            (["-F"], b""),
            (["-f", "-F"], b""),
            (["--retry", "--follow=name"], b""),
            (["-f"], b""),
        ]
        for args, err in cases:
            with self.subTest(args=args):
                self.assertEqual(run(args + ["-s", "0.01", "--pid", gone, f], timeout=30),
                                 (0, lines(1, 3), err))

    def test_live_process_keeps_the_follow_going(self):
        f = self.write("f", lines(1, 3))
        watched = subprocess.Popen(["sleep", "60"])
        self.addCleanup(watched.wait)
        self.addCleanup(watched.kill)
        bg = Background(["-f", "-s", "0.02", f"--pid={watched.pid}", f], self.dir)
        self.addCleanup(bg.stop)
        self.assertEqual(bg.wait_out(lines(1, 3)), lines(1, 3))
        append(f, b"4\n")
        self.assertEqual(bg.wait_out(lines(1, 4)), lines(1, 4))
        self.assertTrue(bg.running())
        watched.kill()
        watched.wait()
        self.assertEqual(bg.wait_exit(), 0)
        self.assertEqual((bg.out(), bg.err()), (lines(1, 4), b""))

    def test_nonexistent_process_ends_the_follow(self):
        f = self.write("f", lines(1, 3))
        self.assertEqual(run(["-f", "-s", "0.01", "--pid=2147483647", f], timeout=30),
                         (0, lines(1, 3), b""))


class FollowWords(TempDirTestCase):
    """--follow with and without a word, seen through what each mode allows."""

    CANNOT = b"vorn: cannot follow '-' by name\n"

    def test_following_standard_input_by_name_is_refused(self):
        f = self.write("f", lines(1, 3))
        cases = [
            ["-F"], ["--follow=name"], ["--follow=n"], ["--follow=na"], ["--fo=name"],
            ["-F", "-"], ["-F", f, "-"], ["--follow=name", "-", f],
            # The last word wins.
            ["--follow=d", "--follow=n"], ["-f", "-F"],
        ]
        for args in cases:
            with self.subTest(args=args):
                self.assertEqual(run(args, input=b"in\n"), (1, b"", self.CANNOT))

    def test_following_standard_input_by_descriptor(self):
        # A pipe on standard input cannot be followed: its end is written, then the end.
        initial = b"vorn: warning: --retry only effective for the initial open\n"
        cases = [
            (["-f"], b""), (["--follow"], b""), (["--follow=descriptor"], b""),
            (["--follow=d"], b""), (["--fol"], b""), (["--follow=name", "--follow"], b""),
            (["-F", "-f"], initial), (["-F", "--follow=desc"], initial),
        ]
        for args, err in cases:
            with self.subTest(args=args):
                self.assertEqual(run(args + ["-"], input=b"in\n", timeout=30),
                                 (0, b"in\n", err))

    def test_follow_with_a_blank_takes_no_word(self):
        # "name" is an operand here, and following is by descriptor, so "-" is allowed.
        self.write("name", "n1\n")
        status, out, err = run(
            ["--follow", "name", "-", "-s", "0.01", f"--pid={dead_pid()}"], input=b"in\n",
            cwd=self.dir, timeout=30)
        self.assertEqual((status, out, err),
                         (0, b"==> name <==\nn1\n\n==> standard input <==\nin\n", b""))


class StandardInputOnATerminal(TempDirTestCase):
    """Following "-" on a terminal never ends: the program says so and goes on."""

    WARNING = b"vorn: warning: following standard input indefinitely is ineffective\n"

    def open_terminal(self):
        master, slave = pty.openpty()
        self.addCleanup(os.close, master)
        self.addCleanup(os.close, slave)
        return master, slave

    def test_warning_then_the_terminal_is_read(self):
        master, slave = self.open_terminal()
        bg = Background(["-f", "-"], self.dir, stdin=slave)
        self.addCleanup(bg.stop)
        # End of file typed at the terminal ends the first pass; following goes on,
        # and its first read brings out what the first pass wrote.
        os.write(master, b"typed\n\x04more\n")
        self.assertEqual(bg.wait_out(b"typed\nmore\n"), b"typed\nmore\n")
        self.assertTrue(bg.running())
        self.assertEqual(bg.err(), self.WARNING)

    def test_no_warning_without_hyphen_or_without_following(self):
        master, slave = self.open_terminal()
        f = self.write("f", lines(1, 3))
        # The terminal is standard input but not an input: no warning.
        self.assertEqual(
            run(["-f", "-s", "0.01", "--pid=2147483647", f], stdin=slave, timeout=30),
            (0, lines(1, 3), b""))
        # Not following: the terminal is read like any input, without a warning.
        self.assertEqual(run(["-n", "0", "-"], stdin=slave), (0, b"", b""))


class PosixlyCorrect(TempDirTestCase):
    """With POSIXLY_CORRECT the first operand ends the options; otherwise they mix."""

    def test_options_after_operands(self):
        self.write("file", lines(1, 5))
        self.assertEqual(run(["file", "-n", "1"], cwd=self.dir), (0, b"5\n", b""))
        self.assertEqual(
            run(["file", "-n", "1"], cwd=self.dir, extra_env={"POSIXLY_CORRECT": "1"}),
            (1, b"==> file <==\n" + lines(1, 5),
             b"vorn: cannot open '-n' for reading: No such file or directory\n"
             b"vorn: cannot open '1' for reading: No such file or directory\n"))

    def test_double_dash_ends_the_options(self):
        self.write("-n", "dash\n")
        self.assertEqual(run(["-q", "--", "-n"], cwd=self.dir), (0, b"dash\n", b""))


if __name__ == "__main__":
    unittest.main()
