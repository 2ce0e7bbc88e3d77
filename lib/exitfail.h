#pragma once

/// Exit status of support modules that end the program on their own.
extern volatile int exit_failure;
