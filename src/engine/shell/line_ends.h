// How the readers of text files tell where a line ends: at LF, a CR before it dropped, or at CR
// in a file that holds no LF and at least one CR. Every reader decides it once per file, before
// its first line, so that the scan, the viewer and the page number the lines alike.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace datehunt {

// The bytes that end a line in an encoding (LF; in EBCDIC NL and LF) and the byte of its CR.
struct LineEndBytes {
  std::array<bool, 256> ends{};
  int carriage_return = -1;  // -1: none
};

// LF and CR: the line ends of ASCII and of the code pages built on it.
const LineEndBytes& AsciiLineEnds();

// Whether TEXT holds a byte that ends a line.
bool HoldsLineEnd(std::string_view text, const LineEndBytes& bytes);

// Whether the open file FD, SIZE bytes at its open (0: a file of /proc, whose size is not known),
// has CR line ends: it holds no line end of BYTES and at least one CR. HEAD is the first bytes
// read of it, WHOLE when they are all of the file. When HEAD holds a line end or is the whole
// file, it tells; otherwise the file is read through ReadBytes from its start until a line end
// shows and then put back at the position RESUME_AT; a file of unknown size keeps LF. 0, or the
// errno of a read that failed.
int FindCrLineEnds(int fd, std::string_view head, bool whole, uint64_t size, uint64_t resume_at,
                   const LineEndBytes& bytes, bool& cr);

}  // namespace datehunt
