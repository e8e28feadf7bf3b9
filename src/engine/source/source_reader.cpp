#include "engine/source/source_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/platform/platform.h"
#include "engine/shell/file_walk.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/line_ends.h"
#include "engine/shell/read_fault.h"

namespace datehunt {

namespace {

constexpr size_t kChunk = 1 << 18;
// Auto detection looks at this many bytes of a file's beginning.
constexpr size_t kProbeBytes = 1 << 16;
// EBCDIC without line ends and without a record length: the card image of a mainframe download.
constexpr size_t kCardLength = 80;

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

SourceEncoding Latin1() {
  SourceEncoding e;
  e.ends_line['\n'] = true;
  e.carriage_return = '\r';
  return e;
}

Result<SourceEncoding> TableEncoding(std::string_view name) {
  std::array<long, 256> code_points{};
  if (!platform::CodePageCharacters(AsciiUpper(name), code_points)) {
    return Error{"The encoding " + std::string(name) +
                 " is not a code page known to this system. Ending Run."};
  }
  SourceEncoding e;
  e.kind = SourceEncoding::Kind::kTable;
  e.name = Lower(name);
  size_t known = 0;
  for (unsigned b = 0; b < 256; ++b) {
    const long cp = code_points[b];
    if (cp >= 0) ++known;
    e.to_latin1[b] = cp >= 0 && cp <= 0xFF ? static_cast<char>(cp) : '?';
    if (cp == 0x0A || cp == 0x85) e.ends_line[b] = true;
    if (cp == 0x0D) e.carriage_return = static_cast<int>(b);
  }
  // A code page of several bytes a character gives too few characters for single bytes.
  if (known < 128) {
    return Error{"The encoding " + std::string(name) +
                 " is not a code page of one byte a character. Ending Run."};
  }
  e.ebcdic = e.to_latin1[0x40] == ' ';
  if (!e.ebcdic) {
    // ASCII-based code pages keep the line ends of text files: LF, CR LF.
    e.ends_line.fill(false);
    e.ends_line['\n'] = true;
  }
  return e;
}

// Whether HEAD reads as EBCDIC text: its blanks are X'40' and it holds no ASCII LF. (X'0D' is CR
// in EBCDIC too.)
bool LooksEbcdic(std::string_view head) {
  if (head.empty()) return false;
  size_t ebcdic_blanks = 0;
  size_t ascii_blanks = 0;
  // Counted a block at a time, so that the loop runs without a branch and a text file is known
  // by the LF of its first lines.
  constexpr size_t kBlock = 4096;
  for (size_t at = 0; at < head.size(); at += kBlock) {
    const std::string_view block = head.substr(at, kBlock);
    size_t line_feeds = 0;
    for (char c : block) {
      line_feeds += c == '\n';
      ebcdic_blanks += c == 0x40;
      ascii_blanks += c == 0x20;
    }
    if (line_feeds > 0) return false;
  }
  return ebcdic_blanks > ascii_blanks && ebcdic_blanks * 10 >= head.size();
}

// Whether HEAD is UTF-8 with at least one character of several bytes; a sequence cut by the
// end of HEAD counts as whole when CUT_AT_END.
bool LooksUtf8(std::string_view head, bool cut_at_end) {
  bool multibyte = false;
  for (size_t i = 0; i < head.size();) {
    unsigned char c = static_cast<unsigned char>(head[i]);
    size_t n = c < 0x80             ? 1
               : (c & 0xE0) == 0xC0 ? 2
               : (c & 0xF0) == 0xE0 ? 3
               : (c & 0xF8) == 0xF0 ? 4
                                    : 0;
    if (n == 0 || (n == 2 && c < 0xC2)) return false;
    for (size_t k = 1; k < n; ++k) {
      if (i + k >= head.size()) return cut_at_end && multibyte;
      if ((static_cast<unsigned char>(head[i + k]) & 0xC0) != 0x80) return false;
    }
    if (n > 1) multibyte = true;
    i += n;
  }
  return multibyte;
}

// The character of the UTF-8 bytes RAW at I (I < RAW.size()) as Latin-1 in OUT: what Latin-1
// cannot hold, and a byte that is no UTF-8, is '?'. The bytes the character takes.
size_t Utf8Character(std::string_view raw, size_t i, char& out) {
  unsigned char c = static_cast<unsigned char>(raw[i]);
  if (c < 0x80) {
    out = static_cast<char>(c);
    return 1;
  }
  size_t n = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  size_t k = 1;
  while (n > 0 && k < n && i + k < raw.size() &&
         (static_cast<unsigned char>(raw[i + k]) & 0xC0) == 0x80) {
    ++k;
  }
  if (n == 0 || k < n || (n == 2 && c < 0xC2)) {
    out = '?';
    return 1;
  }
  out = n == 2 && c <= 0xC3 ? static_cast<char>(((c & 0x03) << 6) | (raw[i + 1] & 0x3F)) : '?';
  return n;
}

// Appends the Latin-1 text of the UTF-8 bytes RAW to OUT.
void Utf8ToLatin1(std::string_view raw, std::string& out) {
  for (size_t i = 0; i < raw.size();) {
    char c;
    i += Utf8Character(raw, i, c);
    out.push_back(c);
  }
}

}  // namespace

Result<SourceEncoding> FindSourceEncoding(std::string_view name) {
  const std::string n = Lower(name);
  if (n == "latin1" || n == "iso-8859-1" || n == "iso8859-1") return Latin1();
  if (n == "utf8" || n == "utf-8") {
    SourceEncoding e = Latin1();
    e.kind = SourceEncoding::Kind::kUtf8;
    e.name = "utf8";
    return e;
  }
  return TableEncoding(name);
}

Result<SourceReading> SourceReading::Prepare(std::string_view encoding, size_t record_length) {
  SourceReading r;
  r.record_length_ = record_length;
  auto share = [](Result<SourceEncoding> e) {
    return std::make_shared<const SourceEncoding>(std::move(*e));
  };
  if (Lower(encoding) == "auto") {
    auto ebcdic = FindSourceEncoding("ibm037");
    if (!ebcdic) return ebcdic.error();
    r.auto_ = true;
    r.latin1_ = share(FindSourceEncoding("latin1"));
    r.utf8_ = share(FindSourceEncoding("utf8"));
    r.ebcdic_ = share(std::move(ebcdic));
    return r;
  }
  auto e = FindSourceEncoding(encoding.empty() ? "latin1" : encoding);
  if (!e) return e.error();
  r.fixed_ = share(std::move(e));
  return r;
}

SourceReader::SourceReader(const std::string& path, const SourceReading& reading, bool test_binary)
    : record_length_(reading.record_length_) {
  if (reading.plain()) {
    plain_ = true;
    encoding_ = reading.fixed_.get();
    lines_ = std::make_unique<LineReader>(path);
    if (test_binary && lines_->ok()) {
      bool ends = false;
      binary_ = HeadLooksBinary(lines_->Peek(kBinaryProbeBytes, ends));
    }
    return;
  }
  // A FIFO or a device named as a file is refused at once instead of waiting for a writer.
  platform::ReadableFile file;
  if (!platform::OpenFileForReading(path, file)) {
    open_error_ = file.error;
    return;
  }
  fd_ = file.fd;
  size_at_open_ = file.size;
  modified_at_open_ = file.modified;
  // Read up to the size the file has now, so that a file that grows cannot keep the reader
  // going; one of size 0 (a /proc file) is read to the end of its stream.
  if (file.size > 0) left_ = file.size;
  buffer_.reset(new char[kChunk]);
  capacity_ = kChunk;
  // The bytes as they are in the file, before any is translated.
  if (test_binary) {
    while (end_ < kBinaryProbeBytes && Fill()) {
    }
    binary_ = HeadLooksBinary(std::string_view(buffer_.get(), end_));
  }
  // An EBCDIC file recognised without line ends is card images, unless it ends its lines at CR.
  bool card_images = false;
  if (!reading.auto_) {
    encoding_ = reading.fixed_.get();
  } else {
    while (end_ < kProbeBytes && Fill()) {
    }
    const std::string_view head(buffer_.get(), std::min(end_, kProbeBytes));
    detected_ = true;
    if (LooksEbcdic(head)) {
      encoding_ = reading.ebcdic_.get();
      if (record_length_ == 0) {
        bool line_ends = false;
        for (char c : head) {
          if (encoding_->ends_line[static_cast<unsigned char>(c)]) {
            line_ends = true;
            break;
          }
        }
        card_images = !line_ends;
      }
    } else if (LooksUtf8(head, end_ > head.size() || !eof_)) {
      encoding_ = reading.utf8_.get();
    } else {
      encoding_ = reading.latin1_.get();
    }
  }
  // A byte order mark is no text of the first line.
  if (encoding_->kind == SourceEncoding::Kind::kUtf8) {
    while (end_ < 3 && Fill()) {
    }
    if (end_ >= 3 && std::memcmp(buffer_.get(), "\xEF\xBB\xBF", 3) == 0) begin_ = 3;
  }
  // A file that fails the binary-file test is not read on.
  if (record_length_ == 0 && !binary_) {
    // Card images have no CR: the first bytes of one that has are read whole to decide.
    const int cr = encoding_->carriage_return;
    if (!card_images ||
        (cr >= 0 && std::memchr(buffer_.get(), cr, std::min(end_, kProbeBytes)) != nullptr)) {
      cr_lines_ = CrLineEnds();
    }
    if (card_images && !cr_lines_) record_length_ = kCardLength;
  }
  carriage_return_ = encoding_->carriage_return;
  if (encoding_->kind == SourceEncoding::Kind::kTable) {
    translate_ = true;
    Translate(0);
    if (carriage_return_ >= 0) {
      carriage_return_ =
          static_cast<unsigned char>(encoding_->to_latin1[static_cast<size_t>(carriage_return_)]);
    }
    size_t ends = 0;
    for (unsigned b = 0; b < 256; ++b) {
      if (!encoding_->ends_line[b]) continue;
      const char c = encoding_->to_latin1[b];
      if (ends == 0 || (ends == 1 && c != line_end_[0])) line_end_[ends++] = c;
    }
    if (ends == 1) line_end_[1] = line_end_[0];
  }
  if (cr_lines_) {
    line_end_[0] = line_end_[1] = static_cast<char>(carriage_return_);
    carriage_return_ = -1;
  }
}

bool SourceReader::CrLineEnds() {
  LineEndBytes bytes;
  bytes.ends = encoding_->ends_line;
  bytes.carriage_return = encoding_->carriage_return;
  // Most files show their first line end in their first read.
  size_t searched = 0;
  for (;;) {
    if (HoldsLineEnd(std::string_view(buffer_.get() + searched, end_ - searched), bytes)) {
      return false;
    }
    searched = end_;
    if (end_ == capacity_ || !Fill()) break;
  }
  if (error_ != 0 || end_ == 0) return false;
  bool cr = false;
  const uint64_t read = size_at_open_ - (left_ == UINT64_MAX ? size_at_open_ : left_);
  const int err = FindCrLineEnds(fd_, std::string_view(buffer_.get(), end_), eof_ || left_ == 0,
                                 size_at_open_, read, bytes, cr);
  if (err != 0) {
    error_ = err;
    begin_ = end_ = 0;
    eof_ = true;
    return false;
  }
  return cr;
}

bool SourceReader::ChangedWhileRead() const {
  if (plain_) return lines_->ChangedWhileRead();
  return fd_ >= 0 && datehunt::ChangedWhileRead(fd_, left_, modified_at_open_);
}

void SourceReader::Translate(size_t from) {
  const auto& table = encoding_->to_latin1;
  char* p = buffer_.get();
  for (size_t i = from; i < end_; ++i) p[i] = table[static_cast<unsigned char>(p[i])];
}

size_t SourceReader::LineEndFrom(size_t from) {
  size_t first = std::string_view::npos;
  const char* data = buffer_.get();
  for (size_t k = 0; k < (line_end_[1] == line_end_[0] ? 1u : 2u); ++k) {
    EndSearch& s = end_search_[k];
    if (s.found == std::string_view::npos || s.found < from) {
      if (s.found != std::string_view::npos) s.searched_to = from;
      const size_t start = std::max(from, s.searched_to);
      const void* at =
          start < end_ ? std::memchr(data + start, line_end_[k], end_ - start) : nullptr;
      s.found = at == nullptr ? std::string_view::npos : static_cast<const char*>(at) - data;
      s.searched_to = end_;
    }
    first = std::min(first, s.found);
  }
  return first;
}

void SourceReader::ForgetLineEnds() {
  for (EndSearch& s : end_search_) s = EndSearch{};
}

SourceReader::~SourceReader() {
  platform::CloseFile(fd_);
}

std::string SourceReader::EncodingText() const {
  return encoding_->name + (detected_ ? " (auto)" : "");
}

std::string SourceReader::LinesText() {
  if (record_length_ > 0) return "records of " + std::to_string(record_length_);
  if (plain_ ? lines_->LineEnd() == '\r' : cr_lines_) return "cr";
  return encoding_->ebcdic ? "nl/lf" : "lf";
}

bool SourceReader::Fill() {
  if (eof_ || fd_ < 0) return false;
  // All of a file with a size is read: its end needs no call to the system to be seen.
  if (left_ == 0) {
    eof_ = true;
    return false;
  }
  if (begin_ > 0 && begin_ == end_) {
    begin_ = end_ = 0;
    ForgetLineEnds();
  }
  if (end_ == capacity_) {
    if (begin_ > 0) {
      std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
      ForgetLineEnds();
    } else {
      DoubleBuffer(buffer_, capacity_, end_);
    }
  }
  int err = 0;
  const size_t n = ReadUpTo(fd_, buffer_.get() + end_, capacity_ - end_, left_, err);
  if (err != 0) {
    error_ = err;
    // What was read of a line that the error cut off is not a line of the file.
    begin_ = end_ = 0;
    ForgetLineEnds();
    eof_ = true;
    return false;
  }
  if (n == 0) {
    eof_ = true;
    return false;
  }
  end_ += n;
  if (translate_) Translate(end_ - n);
  return true;
}

namespace {

// The Latin-1 text of the line RAW (without its line end), in OUT when it must be converted;
// the bytes of a code page were turned into Latin-1 as they were read. CARRIAGE_RETURN, when it
// ends a line that is no record, is dropped. RAW becomes the bytes of the text returned. CUT
// tells whether the text was cut to MAX_LENGTH.
std::string_view Decode(std::string_view& raw, const SourceEncoding& encoding, int carriage_return,
                        bool records, size_t max_length, std::string& out, bool& cut) {
  if (!records && !raw.empty() && static_cast<unsigned char>(raw.back()) == carriage_return) {
    raw.remove_suffix(1);
  }
  if (encoding.kind != SourceEncoding::Kind::kUtf8) {
    cut = raw.size() > max_length;
    if (cut) raw = raw.substr(0, max_length);
    return raw;
  }
  out.clear();
  Utf8ToLatin1(raw, out);
  std::string_view line = out;
  cut = line.size() > max_length;
  if (cut) {
    line = line.substr(0, max_length);
    raw = raw.substr(0, Utf8Offset(raw, max_length));
  }
  return line;
}

}  // namespace

int SourceReader::error() const {
  return plain_ ? lines_->error() : error_;
}

std::string SourceReader::ErrorText(std::string_view path) const {
  if (plain_) return lines_->ErrorText(path);
  std::string text = "Cannot read ";
  text.append(path);
  text.append(": ");
  text.append(platform::ErrorText(error_ != 0 ? error_ : EIO));
  return text;
}

size_t Utf8Offset(std::string_view raw, size_t offset) {
  size_t i = 0;
  for (size_t n = 0; n < offset && i < raw.size(); ++n) {
    char c;
    i += Utf8Character(raw, i, c);
  }
  return i;
}

bool SourceReader::NextDecoded(std::string_view& line, size_t max_length) {
  if (fd_ < 0 || error_ != 0) return false;
  const bool records = record_length_ > 0;
  for (;;) {
    const size_t avail = end_ - begin_;
    size_t end = std::string_view::npos;
    size_t skip = 1;
    if (records) {
      skip = 0;
      if (avail >= record_length_) end = begin_ + record_length_;
    } else {
      end = LineEndFrom(begin_);
    }
    if (end != std::string_view::npos) {
      raw_ = std::string_view(buffer_.get() + begin_, end - begin_);
      line = Decode(raw_, *encoding_, carriage_return_, records, max_length, decoded_, cut_);
      begin_ = end + skip;
      return true;
    }
    // A UTF-8 character takes up to four bytes: that many make sure of MAX_LENGTH characters.
    const size_t per_character = encoding_->kind == SourceEncoding::Kind::kUtf8 ? 4 : 1;
    if (!records && max_length != std::string::npos && avail / per_character > max_length + 4) {
      // A line longer than kept: its head is the line, the rest up to its end is dropped.
      std::string_view raw(buffer_.get() + begin_, avail);
      std::string_view head = Decode(raw, *encoding_, -1, false, max_length, decoded_, cut_);
      cut_line_.assign(head);
      cut_raw_.assign(raw);
      for (;;) {
        begin_ = end_;
        if (!Fill()) break;
        size_t e = LineEndFrom(begin_);
        if (e != std::string_view::npos) {
          begin_ = e + 1;
          break;
        }
      }
      line = cut_line_;
      raw_ = cut_raw_;
      return true;
    }
    if (!Fill()) {
      if (begin_ == end_) return false;
      raw_ = std::string_view(buffer_.get() + begin_, end_ - begin_);
      line = Decode(raw_, *encoding_, carriage_return_, records, max_length, decoded_, cut_);
      begin_ = end_;
      return true;
    }
  }
}

namespace {

// Appends to LINES the lines of DATA, its last one only when WHOLE_AT_END, up to MAX_LINES
// lines; END_FROM gives the end of the line that starts at a position, npos when none.
template <typename EndFrom>
void SplitHead(std::string_view data, bool whole_at_end, size_t max_lines, EndFrom&& end_from,
               std::vector<std::string>& lines) {
  size_t at = 0;
  while (lines.size() < max_lines && at < data.size()) {
    const auto [end, skip] = end_from(at);
    if (end == std::string_view::npos) {
      if (whole_at_end) lines.emplace_back(data.substr(at));
      break;
    }
    lines.emplace_back(data.substr(at, end - at));
    at = end + skip;
  }
}

std::string WithoutCr(std::string line, int carriage_return) {
  if (!line.empty() && static_cast<unsigned char>(line.back()) == carriage_return) line.pop_back();
  return line;
}

}  // namespace

std::vector<std::string> SourceReader::HeadLines(size_t max_lines) {
  std::vector<std::string> lines;
  if (plain_) {
    bool ends = false;
    const std::string_view data = lines_->Peek(kProbeBytes, ends);
    const char line_end = lines_->LineEnd();
    SplitHead(
        data, ends, max_lines,
        [&](size_t at) {
          const size_t e = data.find(line_end, at);
          return std::pair<size_t, size_t>(e, 1);
        },
        lines);
    for (std::string& l : lines) l = WithoutCr(std::move(l), '\r');
    return lines;
  }
  if (fd_ < 0) return lines;
  while (end_ - begin_ < kProbeBytes && Fill()) {
  }
  const std::string_view data(buffer_.get() + begin_, end_ - begin_);
  const bool records = record_length_ > 0;
  SplitHead(
      data, eof_, max_lines,
      [&](size_t at) {
        if (records) {
          return std::pair<size_t, size_t>(
              data.size() - at >= record_length_ ? at + record_length_ : std::string_view::npos, 0);
        }
        const size_t e = LineEndFrom(begin_ + at);
        return std::pair<size_t, size_t>(e == std::string_view::npos ? e : e - begin_, 1);
      },
      lines);
  // The searches went ahead of the lines that Next reads from the beginning.
  ForgetLineEnds();
  std::string scratch;
  bool cut = false;
  for (std::string& l : lines) {
    std::string_view raw = l;
    l = std::string(
        Decode(raw, *encoding_, carriage_return_, records, std::string::npos, scratch, cut));
  }
  return lines;
}

}  // namespace datehunt
