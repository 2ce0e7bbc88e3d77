"""Shared helpers for the end-to-end tests of the built vorn binary."""
import atexit
import locale
import os
import pwd
import re
import shutil
import subprocess
import tempfile
import time
import unittest

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
VORN = os.environ.get("VORN") or os.path.join(SOURCE_DIR, "build", "src", "vorn")

# Tests run as root in CI, under a directory only root may enter: a copy of the binary
# in a world-readable place can be run by an unprivileged user too.
_shared_dir = None


def shared_dir():
    """A world-readable temporary directory holding a copy of the binary."""
    global _shared_dir
    if _shared_dir is None:
        _shared_dir = tempfile.mkdtemp(prefix="vorn-e2e-")
        atexit.register(shutil.rmtree, _shared_dir, ignore_errors=True)
        os.chmod(_shared_dir, 0o755)
        shutil.copy2(VORN, os.path.join(_shared_dir, "vorn"))
        os.chmod(os.path.join(_shared_dir, "vorn"), 0o755)
    return _shared_dir


def binary():
    """Path of the world-readable copy of the binary."""
    return os.path.join(shared_dir(), "vorn")


def env(**extra):
    """An environment in the C locale, with EXTRA added (None removes a variable)."""
    e = {k: v for k, v in os.environ.items()
         if not k.startswith("LC_") and k not in ("LANG", "LANGUAGE", "POSIXLY_CORRECT",
                                                   "_POSIX2_VERSION")}
    e["LC_ALL"] = "C"
    for k, v in extra.items():
        if v is None:
            e.pop(k, None)
        else:
            e[k] = v
    return e


def run(args, stdin=subprocess.DEVNULL, input=None, extra_env=None, argv0="vorn",
        cwd=None, timeout=60, stdout=subprocess.PIPE, **kw):
    """Runs vorn with ARGS (argv[0] is ARGV0); returns (status, stdout, stderr) bytes,
    stdout None when STDOUT is not a pipe."""
    e = env(**(extra_env or {}))
    if input is not None:
        stdin = None  # subprocess.run makes the pipe for INPUT itself
    p = subprocess.run([argv0] + list(args), executable=binary(), stdin=stdin,
                       input=input, stdout=stdout, stderr=subprocess.PIPE,
                       env=e, cwd=cwd, timeout=timeout, **kw)
    return p.returncode, p.stdout, p.stderr


def to_bytes(data):
    """DATA as bytes: str is encoded, bytes are kept."""
    return data.encode() if isinstance(data, str) else data


def append(path, data):
    """Appends DATA (bytes or str) to the file PATH."""
    with open(path, "ab") as fh:
        fh.write(to_bytes(data))


def lines(first, last):
    """The text of the numbered lines FIRST to LAST, one per line, as bytes."""
    return "".join(f"{i}\n" for i in range(first, last + 1)).encode()


def last_lines(data, n):
    """The last N lines of DATA; a final run without a newline counts as a line."""
    parts = data.splitlines(keepends=True)
    return b"".join(parts[-n:]) if n else b""


def dead_pid():
    """The process ID of a child that has already exited and been reaped."""
    p = subprocess.Popen(["true"])
    p.wait()
    return p.pid


def option_tokens(text):
    """The options named in TEXT: every -x and every --long-name."""
    return set(re.findall(r"(?<![\w-])(--[a-z][a-z-]*|-[A-Za-z])(?![A-Za-z])", text))


def locale_available(name):
    """True when this system can set the locale NAME."""
    saved = locale.setlocale(locale.LC_ALL)
    try:
        locale.setlocale(locale.LC_ALL, name)
        return True
    except locale.Error:
        return False
    finally:
        locale.setlocale(locale.LC_ALL, saved)


def unprivileged_user():
    """(uid, gid) of an unprivileged account to drop to, or None when not root."""
    if os.geteuid() != 0:
        return None
    try:
        pw = pwd.getpwnam("nobody")
    except KeyError:
        return None
    return pw.pw_uid, pw.pw_gid


def as_user(uid, gid):
    """A preexec_fn that drops root privileges to UID and GID."""
    def drop():
        os.setgroups([])
        os.setgid(gid)
        os.setuid(uid)
    return drop


def wait_for(predicate, timeout=30.0, interval=0.01):
    """Polls PREDICATE until it is true or TIMEOUT seconds pass; returns its last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(interval)


class Background:
    """vorn started in the background, its standard output and standard error going to
    files in DIRECTORY that the test reads as they grow."""

    def __init__(self, args, directory, stdin=subprocess.DEVNULL, extra_env=None,
                 argv0="vorn", cwd=None, preexec_fn=None):
        self.out_path = os.path.join(directory, "bg.out")
        self.err_path = os.path.join(directory, "bg.err")
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.proc = subprocess.Popen([argv0] + list(args), executable=binary(),
                                         stdin=stdin, stdout=out, stderr=err,
                                         env=env(**(extra_env or {})), cwd=cwd,
                                         preexec_fn=preexec_fn)

    def out(self):
        with open(self.out_path, "rb") as fh:
            return fh.read()

    def err(self):
        with open(self.err_path, "rb") as fh:
            return fh.read()

    def running(self):
        return self.proc.poll() is None

    def wait_exit(self, timeout=30.0):
        """The exit status, or None when the program is still running after TIMEOUT."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            return None


class TempDirTestCase(unittest.TestCase):
    """A test case with a fresh world-readable temporary directory in self.dir."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="t-", dir=shared_dir())
        os.chmod(self.dir, 0o777)
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data, mode=0o644):
        """Creates file NAME with DATA (bytes or str); returns its path."""
        p = self.path(name)
        with open(p, "wb") as fh:
            fh.write(to_bytes(data))
        os.chmod(p, mode)
        return p
