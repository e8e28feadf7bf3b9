// The pieces a scan is cut into: one for each file, and for a file larger than the chunk size
// one for each line-aligned chunk of about that size, each of which a worker scans on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/formats/run_record.h"

namespace datehunt {

// The lines of a file split in chunks that one scan reads: LENGTH bytes from OFFSET, after
// LINES_BEFORE lines of the file. The first chunk writes the file's heading; the run writes its
// statistics once every chunk is read.
struct ChunkLines {
  uint64_t offset = 0;
  uint64_t length = 0;
  uint64_t lines_before = 0;
  bool first = false;
  FileStamp stamp;  // of the file when its lines were counted; its reader must find the same
};

// A part of the scan in file order: a whole file, or one of the chunks of a file split into
// line-aligned chunks, which scans the lines that begin in [from, to).
struct Piece {
  size_t file = 0;
  uint32_t chunk = 0;
  uint32_t chunks = 1;
  uint64_t from = 0;
  uint64_t to = 0;
  uint64_t size = 0;  // of the whole file
};

// Where the first line that begins at AT or later begins in FILE of SIZE bytes (SIZE when
// none); 0, or the errno of a failed read.
int LineStartFrom(int file, uint64_t at, uint64_t size, uint64_t& start);

// The lines of the LENGTH bytes of FILE from OFFSET on, as the line reader reads them: one for
// each line end, and one for a last line without one. 0, or the errno of a failed read.
int CountLines(int file, uint64_t offset, uint64_t length, uint64_t& lines);

// The sizes of the regular files among NAMES (0 for any other), found by THREADS threads.
std::vector<uint64_t> SizesOf(const std::vector<std::string>& names, unsigned threads);

// Appends the pieces of file F of SIZE bytes (0: not split) to PIECES.
void AppendPieces(std::vector<Piece>& pieces, size_t f, uint64_t size, uint64_t chunk_bytes);

// The pieces of the scan of NAMES: one for each file, and for a file larger than CHUNK_BYTES
// (SIZES, or none when no file is split) one for each chunk of about that size.
std::vector<Piece> PiecesOf(const std::vector<std::string>& names,
                            const std::vector<uint64_t>& sizes, uint64_t chunk_bytes);

}  // namespace datehunt
