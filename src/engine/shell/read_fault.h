// The one place where the line reader reads its file, so that a test can stand in for it and
// make a read fail part-way through a file, as a failing disk does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

namespace datehunt {

// Reads like read(2): up to SIZE bytes of the open file FD into BUFFER, the count read (fewer at
// the end of the file, 0 there). When the read failed, ERROR is set to its errno value.
using ReadFunction = size_t (*)(int fd, void* buffer, size_t size, int& error);

// Every later read of every LineReader goes through FN; nullptr restores the system's read.
void SetReadFunctionForTesting(ReadFunction fn);

// The system's read, or the function a test put in its place.
size_t ReadBytes(int fd, void* buffer, size_t size, int& error);

// The readers' buffer growth: BUFFER of CAPACITY bytes, its first USED bytes kept, made twice
// as large.
void DoubleBuffer(std::unique_ptr<char[]>& buffer, size_t& capacity, size_t used);

// Reads into AT through ReadBytes what fits in ROOM bytes of the LEFT bytes the file still holds
// (UINT64_MAX when its size is not known), counting them off LEFT; nothing is read when nothing
// is left or there is no room. When the read failed, ERROR is set.
size_t ReadUpTo(int fd, char* at, size_t room, uint64_t& left, int& error);

// Whether a file that was read to its end changed while it was read: fewer bytes came than its
// size at the open (LEFT of them not read; UINT64_MAX for a file of /proc, whose size is not
// known), or the modification time of FD is no longer MODIFIED_AT_OPEN
// (platform::ReadableFile::modified).
bool ChangedWhileRead(int fd, uint64_t left, std::filesystem::file_time_type modified_at_open);

// The reason given for such a file: "Cannot read NAME: changed while it was read".
inline constexpr std::string_view kChangedWhileRead = "changed while it was read";

}  // namespace datehunt
