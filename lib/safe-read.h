#pragma once

#include <cstddef>

/// The all-ones result of safe_read on failure.
constexpr size_t SAFE_READ_ERROR = static_cast<size_t>(-1);

/// read, retried when a signal interrupts it; SAFE_READ_ERROR on failure, errno kept.
size_t safe_read(int fd, void *buf, size_t count);
