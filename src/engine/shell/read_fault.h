// The one place where the line reader calls read(2), so that a test can stand in for it and make
// a read fail part-way through a file, as a failing disk does.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace datehunt {

// Reads like read(2): the bytes read, 0 at the end, or -1 with errno set.
using ReadFunction = ssize_t (*)(int fd, void* buffer, size_t size);

// Every later read of every LineReader goes through FN; nullptr restores read(2).
void SetReadFunctionForTesting(ReadFunction fn);

// read(2), or the function a test put in its place.
ssize_t ReadBytes(int fd, void* buffer, size_t size);

}  // namespace datehunt
