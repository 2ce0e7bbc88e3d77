/*
 * Holds the failure status that close_stdout passes to _exit.
 */
#include "exitfail.h"

#include <cstdlib>

volatile int exit_failure = EXIT_FAILURE;
