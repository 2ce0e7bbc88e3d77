/* failinject: an LD_PRELOAD library that makes chosen C-library calls fail, so that the
 * end-to-end tests can reach the error paths that a healthy system never takes.
 *
 * FAILINJECT holds rules separated by ';'. A rule is FUNC:ERRNO followed by optional
 * KEY=VALUE filters, each after a ':':
 *
 *   FUNC    read, lseek, fstat, close, fcntl, open, nanosleep, kill, malloc, fclose,
 *           strerror (each also covers the variants the C library exports for it:
 *           fstat64, __fxstat, fstatat with AT_EMPTY_PATH, open64, openat,
 *           clock_nanosleep, ...)
 *   ERRNO   a name (EIO, EINTR, ...) or a number; for strerror it is ignored
 *   nth=N   fail from the N-th matching call on (1-based; default 1)
 *   times=K fail at most K times (default: every matching call from the N-th on)
 *   fd=N    only calls on descriptor N (for fclose: the stream's descriptor)
 *   file=B  only calls on a descriptor opened from a path whose last component is B
 *           (for open: only opens of such a path)
 *   whence=W  lseek only: SEEK_SET 0, SEEK_CUR 1, SEEK_END 2
 *   cmd=C   fcntl only: the command number (F_DUPFD 0, F_GETFL 3, F_SETFL 4)
 *   minsize=S  malloc only: requests of at least S bytes
 *   len=L   strerror only: return a text of L letters 'x' instead of the empty text
 *
 * Nothing is counted or failed before main starts: start-up code of the C library and
 * of the C++ runtime makes calls of its own that the tests do not want to depend on.
 *
 * FAILINJECT_LOG names a file to which one line is appended for every injected failure
 * ("FUNC ERRNO fd=N"), so a test can prove that its failure really happened.
 *
 * FAILINJECT_EMPTY_ARGV=1 hands main an empty argument vector (argc 0, argv[0] null)
 * when the kernel replaced one with a single empty string, as Linux does since 5.18.
 */
#define _GNU_SOURCE
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

enum func {
  F_READ,
  F_LSEEK,
  F_FSTAT,
  F_CLOSE,
  F_FCNTL,
  F_OPEN,
  F_NANOSLEEP,
  F_KILL,
  F_MALLOC,
  F_FCLOSE,
  F_STRERROR,
  F_COUNT
};

static const char *const func_names[F_COUNT] = {"read",   "lseek",  "fstat",     "close",
                                                "fcntl",  "open",   "nanosleep", "kill",
                                                "malloc", "fclose", "strerror"};

struct errno_name {
  const char *name;
  int value;
};

static const struct errno_name errno_names[] = {
    {"EPERM", EPERM},   {"ENOENT", ENOENT}, {"EINTR", EINTR},         {"EIO", EIO},
    {"EBADF", EBADF},   {"EAGAIN", EAGAIN}, {"ENOMEM", ENOMEM},       {"EACCES", EACCES},
    {"EINVAL", EINVAL}, {"EMFILE", EMFILE}, {"ENFILE", ENFILE},       {"ENOSPC", ENOSPC},
    {"ESPIPE", ESPIPE}, {"ENOSYS", ENOSYS}, {"EOVERFLOW", EOVERFLOW}, {"ESTALE", ESTALE},
    {"0", 0},           {NULL, 0}};

#define MAX_RULES 16
#define MAX_TRACKED_FDS 4096
#define MAX_BASENAME 256

struct rule {
  enum func func;
  int err;
  long nth;
  long times; /* 0: no limit */
  int fd;     /* -1: any */
  char file[MAX_BASENAME];
  int whence; /* -1: any */
  int cmd;    /* -1: any */
  size_t minsize;
  long len;
  long seen;
  long injected;
};

static struct rule rules[MAX_RULES];
static int n_rules;
static int active; /* set once main is about to run */
static const char *log_path;

/* The base name of the path each descriptor was opened from, "" when unknown. */
static char fd_names[MAX_TRACKED_FDS][MAX_BASENAME];

/* ---- helpers that call no hooked function ---- */

static void raw_write_all(int fd, const char *s, size_t n) {
  while (n > 0) {
    long w = syscall(SYS_write, fd, s, n);
    if (w <= 0) return;
    s += w;
    n -= (size_t)w;
  }
}

static size_t append_str(char *buf, size_t pos, size_t cap, const char *s) {
  while (*s && pos + 1 < cap) buf[pos++] = *s++;
  buf[pos] = '\0';
  return pos;
}

static size_t append_int(char *buf, size_t pos, size_t cap, long v) {
  char digits[24];
  int n = 0;
  unsigned long u = v < 0 ? 0UL - (unsigned long)v : (unsigned long)v;
  do {
    digits[n++] = (char)('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (v < 0 && pos + 1 < cap) buf[pos++] = '-';
  while (n > 0 && pos + 1 < cap) buf[pos++] = digits[--n];
  buf[pos] = '\0';
  return pos;
}

static const char *errno_name(int e) {
  for (const struct errno_name *p = errno_names; p->name; p++)
    if (p->value == e) return p->name;
  return "E?";
}

static void log_injection(const struct rule *r, int fd) {
  if (log_path == NULL) return;
  char line[128];
  size_t pos = 0;
  pos = append_str(line, pos, sizeof line, func_names[r->func]);
  pos = append_str(line, pos, sizeof line, " ");
  pos = append_str(line, pos, sizeof line, errno_name(r->err));
  pos = append_str(line, pos, sizeof line, " fd=");
  pos = append_int(line, pos, sizeof line, fd);
  pos = append_str(line, pos, sizeof line, "\n");
  int saved = errno;
  long lfd = syscall(SYS_openat, AT_FDCWD, log_path,
                     O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (lfd >= 0) {
    raw_write_all((int)lfd, line, pos);
    syscall(SYS_close, lfd);
  }
  errno = saved;
}

static const char *base_name(const char *path) {
  const char *slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

static void track_fd(int fd, const char *path) {
  if (fd < 0 || fd >= MAX_TRACKED_FDS) return;
  if (path == NULL) {
    fd_names[fd][0] = '\0';
    return;
  }
  strncpy(fd_names[fd], base_name(path), MAX_BASENAME - 1);
  fd_names[fd][MAX_BASENAME - 1] = '\0';
}

static void copy_fd_name(int from, int to) {
  if (from < 0 || from >= MAX_TRACKED_FDS || to < 0 || to >= MAX_TRACKED_FDS) return;
  memcpy(fd_names[to], fd_names[from], MAX_BASENAME);
}

/* ---- configuration ---- */

static long parse_long(const char *s, const char *end) {
  long v = 0;
  int neg = 0;
  if (s < end && *s == '-') {
    neg = 1;
    s++;
  }
  for (; s < end && *s >= '0' && *s <= '9'; s++) v = v * 10 + (*s - '0');
  return neg ? -v : v;
}

static int parse_errno(const char *s, const char *end) {
  if (s < end && *s >= '0' && *s <= '9') return (int)parse_long(s, end);
  for (const struct errno_name *p = errno_names; p->name; p++)
    if (strlen(p->name) == (size_t)(end - s) &&
        strncmp(p->name, s, (size_t)(end - s)) == 0)
      return p->value;
  return EIO;
}

static void bad_config(const char *what) {
  raw_write_all(2, "failinject: bad rule: ", 22);
  raw_write_all(2, what, strlen(what));
  raw_write_all(2, "\n", 1);
  _exit(125);
}

static void parse_rule(const char *s, const char *end) {
  if (n_rules == MAX_RULES) bad_config("too many rules");
  struct rule *r = &rules[n_rules];
  memset(r, 0, sizeof *r);
  r->nth = 1;
  r->fd = -1;
  r->whence = -1;
  r->cmd = -1;

  const char *colon = memchr(s, ':', (size_t)(end - s));
  const char *fend = colon ? colon : end;
  int found = 0;
  for (int i = 0; i < F_COUNT; i++) {
    if (strlen(func_names[i]) == (size_t)(fend - s) &&
        strncmp(func_names[i], s, (size_t)(fend - s)) == 0) {
      r->func = (enum func)i;
      found = 1;
    }
  }
  if (!found) bad_config(s);
  if (colon == NULL) bad_config(s);

  s = colon + 1;
  colon = memchr(s, ':', (size_t)(end - s));
  fend = colon ? colon : end;
  r->err = parse_errno(s, fend);

  while (colon != NULL) {
    s = colon + 1;
    colon = memchr(s, ':', (size_t)(end - s));
    fend = colon ? colon : end;
    const char *eq = memchr(s, '=', (size_t)(fend - s));
    if (eq == NULL) bad_config(s);
    size_t klen = (size_t)(eq - s);
    const char *v = eq + 1;
#define KEY(k) (klen == strlen(k) && strncmp(s, k, klen) == 0)
    if (KEY("nth"))
      r->nth = parse_long(v, fend);
    else if (KEY("times"))
      r->times = parse_long(v, fend);
    else if (KEY("fd"))
      r->fd = (int)parse_long(v, fend);
    else if (KEY("whence"))
      r->whence = (int)parse_long(v, fend);
    else if (KEY("cmd"))
      r->cmd = (int)parse_long(v, fend);
    else if (KEY("minsize"))
      r->minsize = (size_t)parse_long(v, fend);
    else if (KEY("len"))
      r->len = parse_long(v, fend);
    else if (KEY("file")) {
      size_t n = (size_t)(fend - v);
      if (n >= MAX_BASENAME) bad_config(s);
      memcpy(r->file, v, n);
      r->file[n] = '\0';
    } else
      bad_config(s);
#undef KEY
  }
  n_rules++;
}

static void configure(void) {
  const char *rules = getenv("FAILINJECT");
  log_path = getenv("FAILINJECT_LOG");
  if (rules == NULL) return;
  const char *end = rules + strlen(rules);
  while (rules < end) {
    const char *semi = memchr(rules, ';', (size_t)(end - rules));
    const char *rend = semi ? semi : end;
    if (rend > rules) parse_rule(rules, rend);
    rules = rend + (semi ? 1 : 0);
  }
}

/* ---- the decision ---- */

struct call {
  int fd;
  int whence;
  int cmd;
  size_t size;
  const char *path; /* open only */
};

/* The rule that makes this call fail, or NULL. */
static struct rule *should_fail(enum func func, const struct call *c) {
  if (!active) return NULL;
  for (int i = 0; i < n_rules; i++) {
    struct rule *r = &rules[i];
    if (r->func != func) continue;
    if (r->fd >= 0 && c->fd != r->fd) continue;
    if (r->whence >= 0 && c->whence != r->whence) continue;
    if (r->cmd >= 0 && c->cmd != r->cmd) continue;
    if (r->minsize > c->size) continue;
    if (r->file[0] != '\0') {
      const char *name;
      if (func == F_OPEN)
        name = c->path ? base_name(c->path) : "";
      else if (c->fd >= 0 && c->fd < MAX_TRACKED_FDS)
        name = fd_names[c->fd];
      else
        name = "";
      if (strcmp(name, r->file) != 0) continue;
    }
    r->seen++;
    if (r->seen < r->nth) continue;
    if (r->times != 0 && r->injected >= r->times) continue;
    r->injected++;
    log_injection(r, c->fd);
    return r;
  }
  return NULL;
}

#define REAL(name)                      \
  static __typeof__(name) *real_##name; \
  if (real_##name == NULL) real_##name = (__typeof__(name) *)dlsym(RTLD_NEXT, #name)

/* ---- start-up ---- */

typedef int (*main_fn)(int, char **, char **);
static main_fn real_main;

static int wrapped_main(int argc, char **argv, char **envp) {
  const char *empty = getenv("FAILINJECT_EMPTY_ARGV");
  if (empty != NULL && strcmp(empty, "1") == 0 && argc == 1 && argv[0] != NULL &&
      argv[0][0] == '\0') {
    /* What older kernels delivered for execve(path, {NULL}, env). */
    argc = 0;
    argv[0] = NULL;
  }
  configure();
  active = 1;
  return real_main(argc, argv, envp);
}

int __libc_start_main(main_fn main, int argc, char **argv, void (*init)(void),
                      void (*fini)(void), void (*rtld_fini)(void), void *stack_end) {
  typedef int (*start_fn)(main_fn, int, char **, void (*)(void), void (*)(void),
                          void (*)(void), void *);
  start_fn real_start = (start_fn)dlsym(RTLD_NEXT, "__libc_start_main");
  real_main = main;
  return real_start(wrapped_main, argc, argv, init, fini, rtld_fini, stack_end);
}

/* ---- the hooks ---- */

ssize_t read(int fd, void *buf, size_t count) {
  REAL(read);
  struct call c = {fd, -1, -1, 0, NULL};
  struct rule *r = should_fail(F_READ, &c);
  if (r) {
    errno = r->err;
    return -1;
  }
  return real_read(fd, buf, count);
}

static struct rule *lseek_fails(int fd, int whence) {
  struct call c = {fd, whence, -1, 0, NULL};
  return should_fail(F_LSEEK, &c);
}

off_t lseek(int fd, off_t offset, int whence) {
  REAL(lseek);
  struct rule *r = lseek_fails(fd, whence);
  if (r) {
    errno = r->err;
    return -1;
  }
  return real_lseek(fd, offset, whence);
}

off64_t lseek64(int fd, off64_t offset, int whence) {
  REAL(lseek64);
  struct rule *r = lseek_fails(fd, whence);
  if (r) {
    errno = r->err;
    return -1;
  }
  return real_lseek64(fd, offset, whence);
}

static struct rule *fstat_fails(int fd) {
  struct call c = {fd, -1, -1, 0, NULL};
  return should_fail(F_FSTAT, &c);
}

int fstat(int fd, struct stat *st) {
  REAL(fstat);
  struct rule *r = fstat_fails(fd);
  if (r) {
    errno = r->err;
    return -1;
  }
  return real_fstat(fd, st);
}

int fstat64(int fd, struct stat64 *st) {
  REAL(fstat64);
  struct rule *r = fstat_fails(fd);
  if (r) {
    errno = r->err;
    return -1;
  }
  return real_fstat64(fd, st);
}

int __fxstat(int ver, int fd, struct stat *st);
int __fxstat(int ver, int fd, struct stat *st) {
  REAL(__fxstat);
  struct rule *r = fstat_fails(fd);
  if (r) {
    errno = r->err;
    return -1;
  }
  return real___fxstat(ver, fd, st);
}

int __fxstat64(int ver, int fd, struct stat64 *st);
int __fxstat64(int ver, int fd, struct stat64 *st) {
  REAL(__fxstat64);
  struct rule *r = fstat_fails(fd);
  if (r) {
    errno = r->err;
    return -1;
  }
  return real___fxstat64(ver, fd, st);
}

/* fstatat on an empty path with AT_EMPTY_PATH is an fstat of the descriptor. */
static struct rule *fstatat_fails(int dirfd, const char *path, int flags) {
  if ((flags & AT_EMPTY_PATH) && path != NULL && path[0] == '\0')
    return fstat_fails(dirfd);
  return NULL;
}

int fstatat(int dirfd, const char *path, struct stat *st, int flags) {
  REAL(fstatat);
  struct rule *r = fstatat_fails(dirfd, path, flags);
  if (r) {
    errno = r->err;
    return -1;
  }
  return real_fstatat(dirfd, path, st, flags);
}

int fstatat64(int dirfd, const char *path, struct stat64 *st, int flags) {
  REAL(fstatat64);
  struct rule *r = fstatat_fails(dirfd, path, flags);
  if (r) {
    errno = r->err;
    return -1;
  }
  return real_fstatat64(dirfd, path, st, flags);
}

int close(int fd) {
  REAL(close);
  struct call c = {fd, -1, -1, 0, NULL};
  struct rule *r = should_fail(F_CLOSE, &c);
  /* Like a close that reports a deferred write error: the descriptor is gone anyway. */
  int result = real_close(fd);
  track_fd(fd, NULL);
  if (r) {
    errno = r->err;
    return -1;
  }
  return result;
}

static int do_fcntl(int (*real)(int, int, ...), int fd, int cmd, void *arg) {
  struct call c = {fd, -1, cmd, 0, NULL};
  struct rule *r = should_fail(F_FCNTL, &c);
  if (r) {
    errno = r->err;
    return -1;
  }
  int result = real(fd, cmd, arg);
  if (result >= 0 && (cmd == F_DUPFD || cmd == F_DUPFD_CLOEXEC)) copy_fd_name(fd, result);
  return result;
}

int fcntl(int fd, int cmd, ...) {
  REAL(fcntl);
  va_list ap;
  va_start(ap, cmd);
  void *arg = va_arg(ap, void *);
  va_end(ap);
  return do_fcntl(real_fcntl, fd, cmd, arg);
}

int fcntl64(int fd, int cmd, ...) {
  REAL(fcntl64);
  va_list ap;
  va_start(ap, cmd);
  void *arg = va_arg(ap, void *);
  va_end(ap);
  return do_fcntl(real_fcntl64, fd, cmd, arg);
}

static int open_mode_needed(int flags) {
  return (flags & O_CREAT) != 0 || (flags & __O_TMPFILE) == __O_TMPFILE;
}

/* Declares the mode argument, which a variadic open passes only when it may create. */
#define OPEN_MODE(flags)            \
  mode_t mode = 0;                  \
  if (open_mode_needed(flags)) {    \
    va_list ap;                     \
    va_start(ap, flags);            \
    mode = (mode_t)va_arg(ap, int); \
    va_end(ap);                     \
  }                                 \
  (void)0

static struct rule *open_fails(const char *path) {
  struct call c = {-1, -1, -1, 0, path};
  return should_fail(F_OPEN, &c);
}

#define OPEN_BODY(real_call)         \
  struct rule *r = open_fails(path); \
  if (r) {                           \
    errno = r->err;                  \
    return -1;                       \
  }                                  \
  int fd = real_call;                \
  if (fd >= 0) track_fd(fd, path);   \
  return fd

int open(const char *path, int flags, ...) {
  REAL(open);
  OPEN_MODE(flags);
  OPEN_BODY(real_open(path, flags, mode));
}

int open64(const char *path, int flags, ...) {
  REAL(open64);
  OPEN_MODE(flags);
  OPEN_BODY(real_open64(path, flags, mode));
}

int __open_2(const char *path, int flags);
int __open_2(const char *path, int flags) {
  REAL(__open_2);
  OPEN_BODY(real___open_2(path, flags));
}

int __open64_2(const char *path, int flags);
int __open64_2(const char *path, int flags) {
  REAL(__open64_2);
  OPEN_BODY(real___open64_2(path, flags));
}

int openat(int dirfd, const char *path, int flags, ...) {
  REAL(openat);
  OPEN_MODE(flags);
  OPEN_BODY(real_openat(dirfd, path, flags, mode));
}

int openat64(int dirfd, const char *path, int flags, ...) {
  REAL(openat64);
  OPEN_MODE(flags);
  OPEN_BODY(real_openat64(dirfd, path, flags, mode));
}

static struct rule *sleep_fails(void) {
  struct call c = {-1, -1, -1, 0, NULL};
  return should_fail(F_NANOSLEEP, &c);
}

int nanosleep(const struct timespec *req, struct timespec *rem) {
  REAL(nanosleep);
  struct rule *r = sleep_fails();
  if (r) {
    errno = r->err;
    return -1;
  }
  return real_nanosleep(req, rem);
}

int clock_nanosleep(clockid_t clock, int flags, const struct timespec *req,
                    struct timespec *rem) {
  REAL(clock_nanosleep);
  struct rule *r = sleep_fails();
  if (r) return r->err; /* this one returns the error number itself */
  return real_clock_nanosleep(clock, flags, req, rem);
}

int kill(pid_t pid, int sig) {
  REAL(kill);
  struct call c = {-1, -1, -1, 0, NULL};
  struct rule *r = should_fail(F_KILL, &c);
  if (r) {
    errno = r->err;
    return -1;
  }
  return real_kill(pid, sig);
}

/* dlsym may allocate, so malloc goes to the C library's own entry point instead. */
extern void *__libc_malloc(size_t size);

void *malloc(size_t size) {
  struct call c = {-1, -1, -1, size, NULL};
  struct rule *r = should_fail(F_MALLOC, &c);
  if (r) {
    errno = r->err;
    return NULL;
  }
  return __libc_malloc(size);
}

int fclose(FILE *stream) {
  REAL(fclose);
  struct call c = {stream ? fileno(stream) : -1, -1, -1, 0, NULL};
  struct rule *r = should_fail(F_FCLOSE, &c);
  int result = real_fclose(stream);
  if (r) {
    errno = r->err;
    return EOF;
  }
  return result;
}

char *strerror(int errnum) {
  REAL(strerror);
  struct call c = {-1, -1, -1, 0, NULL};
  static char text[4096];
  int saved = errno;
  struct rule *r = should_fail(F_STRERROR, &c);
  errno = saved;
  if (r) {
    size_t n = r->len > 0 ? (size_t)r->len : 0;
    if (n >= sizeof text) n = sizeof text - 1;
    memset(text, 'x', n);
    text[n] = '\0';
    return text;
  }
  return real_strerror(errnum);
}
