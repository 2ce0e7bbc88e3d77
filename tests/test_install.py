"""The documentation, and an installed tree: program, manual page, Info manual, catalogs."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from vorntest import SOURCE_DIR, env, locale_available, option_tokens, run

MAN_PAGE = os.path.join(SOURCE_DIR, "doc", "vorn.1")
TEXINFO = os.path.join(SOURCE_DIR, "doc", "zorbel.texi")
GERMAN = "de_DE.UTF-8"


def roff_text(source):
    """Roff source with the escapes that can split an option name undone."""
    text = re.sub(r"\\f(\[[^]]*\]|\(..|.)", "", source)
    return text.replace("\\-", "-").replace("\\&", "").replace("\\c", "")


def texinfo_text(source):
    """Texinfo source with @var{x} and similar markup reduced to its argument."""
    return re.sub(r"@[a-z]+\{([^{}]*)\}", r"\1", source)


def help_text():
    status, out, err = run(["--help"])
    assert (status, err) == (0, b""), (status, err)
    return out.decode()


class DocumentationSources(unittest.TestCase):
    """The manual page and the Info manual as committed, against the built program."""

    def test_both_manuals_name_every_option_of_the_help_text(self):
        wanted = option_tokens(help_text())
        self.assertIn("--max-unchanged-stats", wanted)
        for path, text in ((MAN_PAGE, roff_text), (TEXINFO, texinfo_text)):
            with open(path, encoding="utf-8") as fh:
                documented = option_tokens(text(fh.read()))
            with self.subTest(manual=os.path.basename(path)):
                self.assertEqual(sorted(wanted - documented), [])

    @unittest.skipUnless(shutil.which("groff"), "groff is not installed")
    def test_manual_page_formats_without_warnings(self):
        p = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-z", MAN_PAGE],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.assertEqual((p.returncode, p.stderr.decode()), (0, ""))


class InstalledTree(unittest.TestCase):
    """A build configured with its own prefix, installed there, runs in German."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="vorn-install-")
        cls.prefix = os.path.join(cls.tmp, "prefix")
        build = os.path.join(cls.tmp, "build")
        jobs = str(os.cpu_count() or 2)
        # Only the program, its catalogs and its manuals: no tests, no optimisation.
        for cmd in (["cmake", "-S", SOURCE_DIR, "-B", build, "-DVORN_TESTS=OFF",
                     "-DCMAKE_BUILD_TYPE=Debug", "-DCMAKE_INSTALL_PREFIX=" + cls.prefix],
                    ["cmake", "--build", build, "-j", jobs],
                    ["cmake", "--install", build]):
            p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            if p.returncode != 0:
                shutil.rmtree(cls.tmp, ignore_errors=True)
                raise AssertionError(f"{' '.join(cmd)} failed:\n{p.stdout.decode()}")
        cls.vorn = os.path.join(cls.prefix, "bin", "vorn")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def installed(self, *parts):
        return os.path.join(self.prefix, "share", *parts)

    def vorn_in(self, lang, args):
        p = subprocess.run(["vorn", *args], executable=self.vorn, cwd=self.tmp,
                           env=env(LC_ALL=lang), stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        return p.returncode, p.stdout.decode(), p.stderr.decode()

    def test_install_puts_every_part_under_the_prefix(self):
        parts = [("bin", "vorn"), ("share", "man", "man1", "vorn.1")]
        if shutil.which("msgfmt"):
            parts.append(("share", "locale", "de", "LC_MESSAGES", "zorbel.mo"))
        if shutil.which("makeinfo"):
            parts.append(("share", "info", "zorbel.info"))
        for part in parts:
            with self.subTest(part=part):
                self.assertTrue(os.path.isfile(os.path.join(self.prefix, *part)))

    def german(self):
        if not shutil.which("msgfmt"):
            self.skipTest("msgfmt is not installed, so no catalog was built")
        if not locale_available(GERMAN):
            self.skipTest(f"the locale {GERMAN} does not exist here")

    def test_diagnostics_are_german_with_german_quotation_marks(self):
        # The catalog is found only if the binary looks under its own prefix.
        self.german()
        for name, quoted in (("nonexistent", "„nonexistent“"),
                             # The closing mark inside a name is escaped.
                             ("a“b", "„a\\“b“")):
            with self.subTest(name=name):
                status, out, err = self.vorn_in(GERMAN, [name])
                self.assertEqual((status, out), (1, ""))
                prefix = f"vorn: {quoted} kann nicht zum Lesen geöffnet werden: "
                self.assertTrue(err.startswith(prefix) and err.endswith("\n")
                                and err.count("\n") == 1, err)

    def test_help_and_version_follow_the_language(self):
        self.german()
        status, out, err = self.vorn_in(GERMAN, ["--help"])
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(out.startswith("Aufruf: vorn [OPTION]... [DATEI]...\n"), out)
        for line in ("  -F                       wie --follow=name --retry\n",
                     "Melden Sie Übersetzungsfehler für vorn an <",
                     "Die vollständige Dokumentation liefert: "
                     "info zorbel 'vorn invocation'\n"):
            self.assertIn(line, out)

        status, out, err = self.vorn_in(GERMAN, ["--bogus"])
        self.assertEqual(status, 1)
        self.assertTrue(err.endswith("\nWeitere Informationen mit „vorn --help“.\n"), err)

        status, out, err = self.vorn_in(GERMAN, ["--version"])
        self.assertEqual((status, err), (0, ""))
        self.assertIn("\nLizenz MIT:", out)
        self.assertRegex(out, r"\nGeschrieben von [^\n]+, [^\n]+, [^\n]+\nund [^\n]+\.\n$")

        # The C locale keeps the program's own words, catalog or not.
        status, out, err = self.vorn_in("C", ["--help"])
        self.assertTrue(out.startswith("Usage: vorn [OPTION]... [FILE]...\n"), out)

    @unittest.skipUnless(shutil.which("man"), "man is not installed")
    def test_man_renders_the_installed_page_without_warnings(self):
        p = subprocess.run(["man", "--warnings=w", "-l", self.installed("man", "man1", "vorn.1")],
                           env=env(LC_ALL="C.UTF-8", MANWIDTH="80", MANPAGER="cat", PAGER="cat"),
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        self.assertEqual((p.returncode, p.stderr.decode()), (0, ""))
        page = p.stdout.decode()
        self.assertTrue(page.startswith("VORN(1)"), page[:200])
        self.assertIn("--max-unchanged-stats=N", page)
        self.assertLessEqual(max(len(line) for line in page.splitlines()), 80)

    @unittest.skipUnless(shutil.which("info") and shutil.which("makeinfo"),
                         "info or makeinfo is not installed")
    def test_info_finds_the_node_that_the_help_text_names(self):
        status, out, err = self.vorn_in("C", ["--help"])
        m = re.search(r"run: info (\S+) '([^']+)'\n", out)
        self.assertIsNotNone(m, out)
        manual, node = m.groups()
        self.assertEqual(node, "vorn invocation")
        p = subprocess.run(["info", "-d", self.installed("info"), "-o", "-", manual, node],
                           env=env(LC_ALL="C.UTF-8", INFOPATH=None),
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        text = p.stdout.decode()
        # info falls back to the top node, and still succeeds, when the node is missing.
        self.assertEqual(p.returncode, 0, p.stderr.decode())
        self.assertIn(f"Node: {node},", text.split("\n", 1)[0])
        self.assertIn("--max-unchanged-stats", text)


if __name__ == "__main__":
    unittest.main()
