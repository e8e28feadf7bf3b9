// The one place where the line reader reads its file, so that a test can stand in for it and
// make a read fail part-way through a file, as a failing disk does.
#pragma once

#include <cstddef>
#include <cstdio>

namespace datehunt {

// Reads like fread: up to SIZE bytes of FILE into BUFFER, the count read (fewer at the end of the
// file). When the read failed, ERROR is set to its errno value.
using ReadFunction = size_t (*)(std::FILE* file, void* buffer, size_t size, int& error);

// Every later read of every LineReader goes through FN; nullptr restores fread.
void SetReadFunctionForTesting(ReadFunction fn);

// fread, or the function a test put in its place.
size_t ReadBytes(std::FILE* file, void* buffer, size_t size, int& error);

}  // namespace datehunt
