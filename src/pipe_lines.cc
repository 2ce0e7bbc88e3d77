// The last lines or bytes of an input that cannot be positioned: read to its end,
// keeping a chain of buffers that covers at least the wanted part.
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "error.h"
#include "gettext.h"
#include "quotearg.h"
#include "safe-read.h"
#include "vorn.h"
#include "xalloc.h"

namespace {

// Bytes past nbytes are not initialised. nlines counts the newlines in the node and, once input
// has ended, also an unterminated last line.
struct linebuffer {
  char buffer[BUFSIZ_READ];
  size_t nbytes;
  size_t nlines;
  linebuffer *next;
};
using LBUFFER = linebuffer;

struct charbuffer {
  char buffer[BUFSIZ_READ];
  size_t nbytes;
  charbuffer *next;
};
using CBUFFER = charbuffer;

// The memory is raw: callers must set the counts and the link before the node joins a chain.
template <typename Node>
Node *new_node() {
  return static_cast<Node *>(xmalloc(sizeof(Node)));
}

template <typename Node>
void free_chain(Node *first) {
  while (first != nullptr) {
    Node *next = first->next;
    free(first);
    first = next;
  }
}

// When a newline is the last byte, the next search has length zero and finds nothing, which ends
// the loop.
size_t count_newlines(const char *p, size_t n) {
  size_t count = 0;
  const char *end = p + n;
  while ((p = static_cast<const char *>(memchr(p, '\n', static_cast<size_t>(end - p)))) !=
         nullptr) {
    ++p;
    ++count;
  }
  return count;
}

}  // namespace

// The chain runs from first to last, and total_lines is the sum of its nlines; tmp is a spare node
// outside it that receives each read. Nothing is written until the input ends, so a read error
// gives false and no output.
bool pipe_lines(const char *pretty_filename, int fd, uintmax_t n_lines,
                uintmax_t *read_pos) {
  bool ok = true;
  size_t n_read;
  size_t total_lines = 0;

  LBUFFER *first = new_node<LBUFFER>();
  LBUFFER *last = first;
  first->nbytes = first->nlines = 0;
  first->next = nullptr;
  LBUFFER *tmp = new_node<LBUFFER>();

  for (;;) {
    n_read = safe_read(fd, tmp->buffer, BUFSIZ_READ);
    if (n_read == 0 || n_read == SAFE_READ_ERROR) break;
    tmp->nbytes = n_read;
    *read_pos += n_read;
    tmp->nlines = count_newlines(tmp->buffer, n_read);
    tmp->next = nullptr;
    total_lines += tmp->nlines;

    if (tmp->nbytes + last->nbytes < BUFSIZ_READ) {
      // Small reads (a pipe fed a little at a time) fill one node instead of one each.
      memcpy(&last->buffer[last->nbytes], tmp->buffer, tmp->nbytes);
      last->nbytes += tmp->nbytes;
      last->nlines += tmp->nlines;
    } else {
      last = last->next = tmp;
      // The comparison must be strict. With 2 lines wanted and exactly 2 newlines after the oldest
      // node, the first wanted line may begin inside that node; a third newline proves that it
      // does not.
      if (total_lines - first->nlines > n_lines) {
        // The chain still covers the wanted lines without its oldest node: reuse it.
        tmp = first;
        total_lines -= first->nlines;
        first = first->next;
      } else {
        tmp = new_node<LBUFFER>();
      }
    }
  }

  free(tmp);

  if (n_read == SAFE_READ_ERROR) {
    error(0, errno, _("error reading %s"), quote(pretty_filename));
    ok = false;
  } else if (last->nbytes != 0 && n_lines != 0) {
    // An unterminated last line counts as a line.
    if (last->buffer[last->nbytes - 1] != '\n') {
      last->nlines++;
      total_lines++;
    }

    // Drops whole nodes that the wanted part does not reach. It stops at the last node at the
    // latest, where the difference is zero.
    for (tmp = first; total_lines - tmp->nlines > n_lines; tmp = tmp->next)
      total_lines -= tmp->nlines;

    const char *beg = tmp->buffer;
    const char *buffer_end = tmp->buffer + tmp->nbytes;
    // For "x\ny\nz" and one line wanted, the total is 3, so two newlines are skipped and "z" is
    // left. The search cannot run out: the excess is at most the newlines in this node, because an
    // unterminated line is itself among those wanted.
    if (total_lines > n_lines) {
      for (uintmax_t j = total_lines - n_lines; j != 0; --j) {
        beg = static_cast<const char *>(
            memchr(beg, '\n', static_cast<size_t>(buffer_end - beg)));
        assert(beg != nullptr);
        ++beg;
      }
    }
    xwrite_stdout(beg, static_cast<size_t>(buffer_end - beg));
    for (tmp = tmp->next; tmp != nullptr; tmp = tmp->next)
      xwrite_stdout(tmp->buffer, tmp->nbytes);
  }

  free_chain(first);
  return ok;
}

// Works like pipe_lines with bytes as the unit, so no newline counting or correction for an
// unterminated line is needed.
bool pipe_bytes(const char *pretty_filename, int fd, uintmax_t n_bytes,
                uintmax_t *read_pos) {
  bool ok = true;
  size_t n_read;
  size_t total_bytes = 0;

  CBUFFER *first = new_node<CBUFFER>();
  CBUFFER *last = first;
  first->nbytes = 0;
  first->next = nullptr;
  CBUFFER *tmp = new_node<CBUFFER>();

  for (;;) {
    n_read = safe_read(fd, tmp->buffer, BUFSIZ_READ);
    if (n_read == 0 || n_read == SAFE_READ_ERROR) break;
    *read_pos += n_read;
    tmp->nbytes = n_read;
    tmp->next = nullptr;
    total_bytes += n_read;

    // A sum equal to BUFSIZ_READ already takes the other branch, so a full read is linked in
    // without being copied.
    if (tmp->nbytes + last->nbytes < BUFSIZ_READ) {
      memcpy(&last->buffer[last->nbytes], tmp->buffer, tmp->nbytes);
      last->nbytes += tmp->nbytes;
    } else {
      last = last->next = tmp;
      // The new node is linked before this test, so first->next is not null even when the chain
      // held a single node.
      if (total_bytes - first->nbytes > n_bytes) {
        tmp = first;
        total_bytes -= first->nbytes;
        first = first->next;
      } else {
        tmp = new_node<CBUFFER>();
      }
    }
  }

  free(tmp);

  if (n_read == SAFE_READ_ERROR) {
    error(0, errno, _("error reading %s"), quote(pretty_filename));
    ok = false;
  } else {
    // Only totals are subtracted, never n_bytes, so a count as large as UINTMAX_MAX cannot wrap;
    // it just keeps every node.
    for (tmp = first; total_bytes - tmp->nbytes > n_bytes; tmp = tmp->next)
      total_bytes -= tmp->nbytes;

    // The excess lies within this node: "hello" with 2 bytes wanted starts at index 3 and writes
    // "lo". With 0 wanted the index equals nbytes and nothing is written.
    const size_t i =
        total_bytes > n_bytes ? static_cast<size_t>(total_bytes - n_bytes) : 0;
    xwrite_stdout(&tmp->buffer[i], tmp->nbytes - i);
    for (tmp = tmp->next; tmp != nullptr; tmp = tmp->next)
      xwrite_stdout(tmp->buffer, tmp->nbytes);
  }

  free_chain(first);
  return ok;
}
