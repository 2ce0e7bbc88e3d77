#pragma once

/// Exit-time handler: closes standard output and standard error, and ends the process
/// with exit_failure when either could not be written completely.
void close_stdout();
