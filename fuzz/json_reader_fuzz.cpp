// The JSON reader on any bytes: it accepts, or refuses with a reason at an offset within the
// text; what it accepts opens and closes in pairs no deeper than its limit, and, written again
// by the JSON writer, reads back as the same values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/formats/json_reader.h"
#include "engine/formats/json_writer.h"
#include "engine/shell/utf8.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace datehunt;

// The values of a document, and the document written again from them.
class Rewriter : public JsonVisitor {
 public:
  void Open(const JsonPath& path) override {
    Separate(path);
    fuzz::Check(path.size() < JsonReader::kMaxDepth, "a value nested past the limit");
    open_.push_back(out.size());
    out.push_back('?');  // '[' or '{', known when the first item or the close comes
    first_ = true;
  }
  void Close(const JsonPath& path) override {
    fuzz::Check(!open_.empty() && open_.size() == path.size() + 1, "a close without its open");
    if (out[open_.back()] == '?') out[open_.back()] = '[';  // empty: [] and {} read alike
    out.push_back(out[open_.back()] == '[' ? ']' : '}');
    open_.pop_back();
    first_ = false;
    events.push_back("close");
  }
  void Scalar(const JsonPath& path, std::string_view text, bool string) override {
    Separate(path);
    if (string) {
      valid = valid && ValidUtf8(text);
      AppendJsonString(out, text);
    } else {
      out.append(text);
    }
    first_ = false;
    events.push_back((string ? "s" : "v") + std::string(text));
  }

  std::string out;
  std::vector<std::string> events;
  bool valid = true;  // every string is UTF-8, so the writer keeps it whole
  size_t depth() const { return open_.size(); }

 private:
  void Separate(const JsonPath& path) {
    if (!path.empty()) {
      const JsonPathPart& p = path.back();
      const size_t at = open_.back();
      if (out[at] == '?') out[at] = p.item ? '[' : '{';
      if (!first_) out.push_back(',');
      if (!p.item) {
        valid = valid && ValidUtf8(p.key);
        AppendJsonString(out, p.key);
        out.push_back(':');
      }
    }
    events.push_back(path.empty() ? "top" : path.back().item ? "item" : "key " + path.back().key);
  }

  std::vector<size_t> open_;
  bool first_ = true;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::AsText(data, size);
  Rewriter first;
  JsonReader reader(text, first);
  if (!reader.Read()) {
    fuzz::Check(!reader.error().empty(), "a refusal without its reason");
    fuzz::Check(reader.error_offset() <= text.size(), "a refusal past the end of the text");
    return 0;
  }
  fuzz::Check(first.depth() == 0, "an accepted value left open");
  if (!first.valid) return 0;
  Rewriter second;
  fuzz::Check(JsonReader(first.out, second).Read(), "what the writer wrote is refused");
  fuzz::Check(second.events == first.events, "what the writer wrote reads as other values");
  return 0;
}
