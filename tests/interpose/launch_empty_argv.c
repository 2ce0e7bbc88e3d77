/* Starts a program with an empty argument vector: execve(PROGRAM, {NULL}, environ).
 *
 * launch_empty_argv PROGRAM   runs PROGRAM so; its status becomes ours
 * launch_empty_argv --probe   exits 0 when this kernel delivers an empty vector as it
 *                             is, 1 when it substitutes one empty string (Linux >= 5.18)
 */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

extern char **environ;

int main(int argc, char **argv) {
  char *empty[] = {NULL};
  if (getenv("LAUNCH_EMPTY_ARGV_PROBE") != NULL) return argc == 0 ? 0 : 1;
  if (argc != 2) {
    fputs("usage: launch_empty_argv PROGRAM | --probe\n", stderr);
    return 2;
  }
  if (strcmp(argv[1], "--probe") == 0) {
    if (setenv("LAUNCH_EMPTY_ARGV_PROBE", "1", 1) != 0) return 2;
    execve("/proc/self/exe", empty, environ);
  } else {
    execve(argv[1], empty, environ);
  }
  perror("launch_empty_argv: execve");
  return 127;
}
