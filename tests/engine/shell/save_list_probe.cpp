// Saves one list as the windows and dhbatch save theirs: save_list_probe PATH [LINE ...]. The
// durable-lists test runs it under strace to see the system calls of a save.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/shell/list_file.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: save_list_probe PATH [LINE ...]\n");
    return 2;
  }
  const std::vector<std::string> lines(argv + 2, argv + argc);
  const datehunt::Status saved = datehunt::WriteListFile(argv[1], lines);
  if (!saved.ok()) {
    std::fprintf(stderr, "%s\n", saved.error().message.c_str());
    return 1;
  }
  return 0;
}
