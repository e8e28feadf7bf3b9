// The line matcher alone: reads the lines of the files of a corpus (up to a byte budget) into
// memory, then matches every line with a term list, walking each line in one piece and in two
// halves at once, in alternating rounds, and prints the median of each and their ratio.
//
//   matcher_bench TERMS CORPUS_DIR [--bytes N] [--rounds N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scan/line_matcher.h"
#include "engine/scan/term_table.h"
#include "engine/shell/line_reader.h"

namespace {

using datehunt::Hit;
using datehunt::LineMatcher;

double Seconds(LineMatcher& matcher, const std::vector<std::string>& lines, bool two_walks,
               size_t& hits_seen) {
  std::vector<Hit> hits;
  hits_seen = 0;
  auto start = std::chrono::steady_clock::now();
  for (const std::string& line : lines) {
    if (two_walks) {
      matcher.Match(line, hits);
    } else {
      matcher.MatchOneWalk(line, hits);
    }
    hits_seen += hits.size();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: matcher_bench TERMS CORPUS_DIR [--bytes N] [--rounds N]\n");
    return 2;
  }
  size_t budget = 200u << 20;
  int rounds = 5;
  for (int i = 3; i + 1 < argc; i += 2) {
    std::string option = argv[i];
    if (option == "--bytes") budget = std::strtoull(argv[i + 1], nullptr, 10);
    if (option == "--rounds") rounds = std::atoi(argv[i + 1]);
  }
  auto table = datehunt::LoadSearchTerms(argv[1]);
  if (!table) {
    std::fprintf(stderr, "matcher_bench: cannot load %s\n", argv[1]);
    return 1;
  }
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(argv[2])) {
    if (e.is_regular_file() && e.path().filename().string()[0] != '.') files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<std::string> lines;
  size_t bytes = 0;
  for (const auto& path : files) {
    datehunt::LineReader reader(path.string());
    std::string_view line;
    while (bytes < budget && reader.Next(line, datehunt::kMaxSourceLine)) {
      lines.emplace_back(line);
      bytes += line.size() + 1;
    }
    if (bytes >= budget) break;
  }
  LineMatcher matcher(*table, {});
  std::vector<double> one, two;
  size_t hits_one = 0, hits_two = 0;
  for (int r = 0; r < rounds; ++r) {
    // Rotated: the order of the two alternates from round to round.
    for (int k = 0; k < 2; ++k) {
      bool two_walks = (r + k) % 2 == 1;
      double t = Seconds(matcher, lines, two_walks, two_walks ? hits_two : hits_one);
      (two_walks ? two : one).push_back(t);
    }
  }
  double a = Median(one), b = Median(two);
  std::printf("lines %zu  bytes %zu  entries %zu\n", lines.size(), bytes, table->entries.size());
  std::printf("one walk   %.3f s  %.0f MB/s  hits %zu\n", a, static_cast<double>(bytes) / a / 1e6,
              hits_one);
  std::printf("two walks  %.3f s  %.0f MB/s  hits %zu\n", b, static_cast<double>(bytes) / b / 1e6,
              hits_two);
  std::printf("speed-up   %.2fx\n", a / b);
  return hits_one == hits_two ? 0 : 1;
}
