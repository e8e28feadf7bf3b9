// Reads a source file as lines of Latin-1 text whatever its encoding: Latin-1 bytes pass as
// they are, UTF-8 and the code pages iconv knows (EBCDIC ones too) are converted, each
// character that Latin-1 cannot hold becoming '?'. Lines end at LF (or CR LF), in EBCDIC at NL
// (X'15') or LF (X'25'), at CR in a file that holds none of these and at least one CR
// (line_ends.h), or are records of a fixed length without line ends.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/shell/line_reader.h"
#include "engine/shell/result.h"

namespace datehunt {

// A character set of source files, turned into Latin-1.
struct SourceEncoding {
  enum class Kind { kLatin1, kUtf8, kTable };
  Kind kind = Kind::kLatin1;
  std::string name = "latin1";
  bool ebcdic = false;                // X'40' is the blank; NL and LF end lines
  std::array<char, 256> to_latin1{};  // kTable: the Latin-1 character of each byte
  std::array<bool, 256> ends_line{};  // the bytes that end a line
  int carriage_return = -1;           // the byte of CR, dropped before a line end
};

// "latin1", "utf8" (also "iso-8859-1", "utf-8") or a single-byte code page that iconv knows
// ("ibm037", "ibm1140", "cp1252" ...); an error names a code page the system cannot convert.
Result<SourceEncoding> FindSourceEncoding(std::string_view name);

// The byte offset in the UTF-8 bytes RAW of the character at OFFSET of their Latin-1 text (as a
// SourceReader decodes them): where a byte range of a decoded line lies in the file's line.
size_t Utf8Offset(std::string_view raw, size_t offset);

// How the files of one run are read; prepared once, shared read-only by every reader.
class SourceReading {
 public:
  // ENCODING empty or "latin1" keeps the bytes; "auto" decides for each file between EBCDIC
  // (ibm037), UTF-8 and Latin-1. RECORD_LENGTH 0 means lines end at line ends.
  static Result<SourceReading> Prepare(std::string_view encoding, size_t record_length);

  // True when files are read line by line with their bytes as they are.
  bool plain() const {
    return !auto_ && fixed_->kind == SourceEncoding::Kind::kLatin1 && record_length_ == 0;
  }

 private:
  friend class SourceReader;
  SourceReading() = default;

  bool auto_ = false;
  std::shared_ptr<const SourceEncoding> fixed_;  // when not auto
  std::shared_ptr<const SourceEncoding> latin1_, utf8_, ebcdic_;
  size_t record_length_ = 0;
};

class SourceReader {
 public:
  // Opens PATH as a regular, readable file; ok() tells whether it did. TEST_BINARY: binary()
  // tells whether the file's first bytes fail the binary-file test of a walk (HeadLooksBinary),
  // read with the first read the file needs anyway.
  SourceReader(const std::string& path, const SourceReading& reading, bool test_binary = false);
  ~SourceReader();
  SourceReader(const SourceReader&) = delete;
  SourceReader& operator=(const SourceReader&) = delete;

  bool ok() const { return plain_ ? lines_->ok() : fd_ >= 0; }
  // Why the file did not open (ok() false), as LineReader::open_error.
  int open_error() const { return plain_ ? lines_->open_error() : open_error_; }
  bool binary() const { return binary_; }
  // The size and modification time the file had when it was opened (for an open reader).
  uint64_t size_at_open() const { return plain_ ? lines_->size_at_open() : size_at_open_; }
  std::filesystem::file_time_type modified_at_open() const {
    return plain_ ? lines_->modified_at_open() : modified_at_open_;
  }

  // The next line in Latin-1 without its line end, valid until the next call; false at the end.
  // A line longer than MAX_LENGTH is cut to it.
  bool Next(std::string_view& line, size_t max_length = std::string::npos) {
    if (plain_) return lines_->Next(line, max_length);
    return NextDecoded(line, max_length);
  }
  // Whether the last line Next handed out was cut to its MAX_LENGTH.
  bool cut() const { return plain_ ? lines_->cut() : cut_; }

  // A file read with its bytes as they are (SourceReading::plain) can be read from OFFSET on,
  // LENGTH bytes of it: LineReader::LimitTo. False for any other.
  bool LimitTo(uint64_t offset, uint64_t length) {
    return plain_ && lines_->LimitTo(offset, length);
  }

  // The errno of the read that failed, 0 while every read has succeeded; once it is set, Next
  // returns false. The file is read up to the size it had when it was opened.
  int error() const;
  // "Cannot read PATH: REASON", for a reader whose error() is set.
  std::string ErrorText(std::string_view path) const;
  // For a reader whose Next returned false without an error: whether the file changed while it
  // was read (ChangedWhileRead of read_fault.h).
  bool ChangedWhileRead() const;

  // Whether the file is read as UTF-8, its lines decoded into Latin-1 text of other bytes.
  bool utf8() const {
    return encoding_ != nullptr && encoding_->kind == SourceEncoding::Kind::kUtf8;
  }
  // For a file read as UTF-8: the bytes in the file of the line the last Next gave, valid until
  // the next call (Utf8Offset finds a decoded offset in them).
  std::string_view raw_line() const { return raw_; }

  // The encoding the file is read in, "(auto)" added when it was recognised.
  std::string EncodingText() const;
  // How its lines end: "lf", "nl/lf", "cr" or "records of N".
  std::string LinesText();
  // The first lines of the file, decoded, without reading past them: up to MAX_LINES lines
  // from its first bytes, the last one left out when it may be cut.
  std::vector<std::string> HeadLines(size_t max_lines);

 private:
  bool NextDecoded(std::string_view& line, size_t max_length);
  bool Fill();
  // Reads the file's first bytes and tells whether it ends its lines at CR rather than at the
  // line ends of its encoding.
  bool CrLineEnds();
  // Turns the bytes of a one-byte code page into Latin-1 where they lie, from FROM to the end of
  // what was read; once the encoding is known every byte read goes through it.
  void Translate(size_t from);
  // The position of the first line end at or after FROM in what was read, npos when none. FROM
  // only grows between calls until ForgetLineEnds.
  size_t LineEndFrom(size_t from);
  void ForgetLineEnds();

  bool plain_ = false;
  bool binary_ = false;
  std::unique_ptr<LineReader> lines_;
  int fd_ = -1;
  int open_error_ = 0;
  uint64_t size_at_open_ = 0;
  std::filesystem::file_time_type modified_at_open_{};
  uint64_t left_ = UINT64_MAX;  // bytes still to read of a file with a size
  int error_ = 0;
  bool cr_lines_ = false;  // lines end at CR
  bool cut_ = false;
  const SourceEncoding* encoding_ = nullptr;
  bool detected_ = false;
  size_t record_length_ = 0;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool eof_ = false;
  std::string decoded_;
  std::string cut_line_;
  std::string cut_raw_;
  std::string_view raw_;    // the last line's bytes before decoding
  bool translate_ = false;  // a code page: the buffer holds Latin-1 from Translate
  // The line-end characters as they stand in the buffer (EBCDIC NL and LF: two), and the CR
  // dropped before a line end, or -1.
  char line_end_[2] = {'\n', '\n'};
  int carriage_return_ = '\r';
  // For each line-end character, where it was last found, npos when it was not, and up to where
  // the buffer holds no other one: so that a line end that a file seldom uses is not searched
  // for again over the same bytes at every line.
  struct EndSearch {
    size_t found = std::string::npos;
    size_t searched_to = 0;
  };
  EndSearch end_search_[2];
};

}  // namespace datehunt
