"""The message catalogs: complete, current, and faithful to the help text's options."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from vorntest import SOURCE_DIR, option_tokens

PO_DIR = os.path.join(SOURCE_DIR, "po")

# The same extraction as the "pot" target in po/CMakeLists.txt.
XGETTEXT_OPTIONS = ["--language=C++", "--from-code=UTF-8", "--keyword=_", "--keyword=N_",
                    "--keyword=gettext_quote:1"]

_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "a": "\a", "b": "\b", "f": "\f", "v": "\v",
            '"': '"', "\\": "\\", "'": "'", "?": "?"}


def _unquote(text):
    """The value of one double-quoted PO string (without the surrounding quotes)."""
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            out.append(_ESCAPES.get(text[i + 1], "\\" + text[i + 1]))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def read_po(path):
    """Entries of a PO file or template: {msgid: (msgstr, flags)}, header and obsolete
    entries left out."""
    entries = {}
    entry = {}
    field = None

    def finish():
        if "msgid" in entry and entry["msgid"] != "":
            entries[entry["msgid"]] = (entry.get("msgstr", ""), entry.get("flags", set()))

    with open(path, encoding="utf-8") as fh:
        for raw in fh:
            line = raw.strip()
            if not line or line.startswith("#~"):
                continue
            if line.startswith("#,"):
                if "msgid" in entry:
                    finish()
                    entry = {}
                entry.setdefault("flags", set()).update(
                    f.strip() for f in line[2:].split(","))
                continue
            if line.startswith("#"):
                continue
            m = re.match(r'^(msgctxt|msgid|msgid_plural|msgstr(?:\[\d+\])?)\s+"(.*)"$', line)
            if m:
                field = m.group(1)
                if field in ("msgctxt", "msgid") and "msgid" in entry:
                    finish()
                    entry = {"flags": set()} if field == "msgid" else {}
                if field.startswith("msgstr"):
                    field = "msgstr"
                entry[field] = entry.get(field, "") + _unquote(m.group(2))
            elif line.startswith('"') and line.endswith('"') and field:
                entry[field] += _unquote(line[1:-1])
            else:
                raise ValueError(f"{path}: cannot read line {raw!r}")
    finish()
    return entries


def extract_template(directory):
    """Runs xgettext over the program's sources; returns the path of the new template."""
    sources = sorted(
        os.path.join(sub, name)
        for sub in ("src", "lib")
        for name in os.listdir(os.path.join(SOURCE_DIR, sub))
        if name.endswith(".cc") and not name.endswith("_test.cc"))
    pot = os.path.join(directory, "fresh.pot")
    subprocess.run(["xgettext", *XGETTEXT_OPTIONS, "-o", pot, *sources], cwd=SOURCE_DIR,
                   check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return pot


def languages():
    with open(os.path.join(PO_DIR, "LINGUAS"), encoding="utf-8") as fh:
        return [w for line in fh if not line.startswith("#") for w in line.split()]


class CatalogsAgainstSources(unittest.TestCase):
    """A message added to the program must reach the template and every translation."""

    @classmethod
    def setUpClass(cls):
        if shutil.which("xgettext") is None:
            raise unittest.SkipTest("xgettext is not installed")
        cls.tmp = tempfile.mkdtemp(prefix="vorn-i18n-")
        cls.fresh = read_po(extract_template(cls.tmp))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_the_sources_have_messages_including_the_quotation_marks(self):
        # Guards the extraction itself: an empty or mark-less template would make the
        # completeness test below pass for nothing.
        for msgid in ("`", "'", "standard input", "cannot open %s for reading"):
            self.assertTrue(msgid in self.fresh, f"{msgid!r} is not extracted from the sources")

    def test_every_translation_covers_every_message(self):
        for lang in languages():
            with self.subTest(lang=lang):
                po = read_po(os.path.join(PO_DIR, f"{lang}.po"))
                missing = [m for m in self.fresh if m not in po or not po[m][0]]
                fuzzy = [m for m in self.fresh if m in po and "fuzzy" in po[m][1]]
                self.assertEqual(
                    (missing, fuzzy), ([], []),
                    f"po/{lang}.po lacks or has fuzzy translations; run "
                    "`cmake --build BUILD --target pot update-po` and translate them")

    def test_committed_template_is_current(self):
        committed = read_po(os.path.join(PO_DIR, "zorbel.pot"))
        self.assertEqual(sorted(set(self.fresh) ^ set(committed)), [],
                         "po/zorbel.pot is stale; run `cmake --build BUILD --target pot`")


class TranslatedHelpText(unittest.TestCase):
    """Translations of the help text keep its options and fit an 80-column terminal."""

    def test_translations_name_the_same_options(self):
        for lang in languages():
            for msgid, (msgstr, _) in read_po(os.path.join(PO_DIR, f"{lang}.po")).items():
                if msgstr:
                    with self.subTest(lang=lang, msgid=msgid[:40]):
                        self.assertEqual(option_tokens(msgstr), option_tokens(msgid))

    def test_translated_help_lines_fit_79_columns(self):
        for lang in languages():
            for msgid, (msgstr, _) in read_po(os.path.join(PO_DIR, f"{lang}.po")).items():
                # Multi-line texts are laid out in columns; one-line diagnostics are not.
                if "\n" not in msgid.strip("\n") or not msgstr:
                    continue
                for line in msgstr.split("\n"):
                    shown = line.replace("%s", "vorn").replace("%d", "10")
                    if "://" in shown:
                        continue
                    with self.subTest(lang=lang, line=line):
                        self.assertLessEqual(len(shown), 79)


if __name__ == "__main__":
    unittest.main()
