// Commits a set as dhbatch does, holding the data directory's lock, with every previous set handed
// to a cleaner: commit_set_probe DIR NAME... writes "new NAME" to each NAME of DIR and prints its
// process number. The previous-files test runs it under strace to see who frees the previous set.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/shell/atomic_file.h"
#include "engine/shell/commit_set.h"
#include "engine/shell/dir_lock.h"
#include "engine/shell/previous_files.h"

int main(int argc, char** argv) {
  using namespace datehunt;
  if (argc < 3) {
    std::fprintf(stderr, "usage: commit_set_probe DIR NAME...\n");
    return 2;
  }
  const std::string dir = argv[1];
  Result<DirLock> lock = LockDataDir(dir, std::chrono::milliseconds(0));
  if (!lock.ok()) {
    std::fprintf(stderr, "%s\n", lock.error().message.c_str());
    return 1;
  }
  SetCleanerThreshold(0);
  std::vector<AtomicFile> files;
  for (int i = 2; i < argc; ++i) {
    auto f = AtomicFile::Create(dir + "/" + argv[i]);
    if (!f.ok()) return 1;
    f->Write("new " + std::string(argv[i]) + "\n");
    files.push_back(std::move(*f));
  }
  std::vector<AtomicFile*> set;
  for (AtomicFile& f : files) set.push_back(&f);
  if (Status s = CommitFiles(dir, set); !s.ok()) {
    std::fprintf(stderr, "%s\n", s.error().message.c_str());
    return 1;
  }
  std::printf("%ld\n", static_cast<long>(getpid()));
  return 0;
}
