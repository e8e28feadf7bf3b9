// The system's texts for error numbers, which every "Cannot read NAME: REASON" message ends with:
// the same words strerror gives, known numbers and unknown ones alike.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/platform/platform.h"

namespace datehunt {
namespace {

TEST(ErrorText, IsTheTextStrerrorGives) {
  const int errors[] = {ENOENT, EACCES, EIO, ENOMEM, ENOSPC, EISDIR, EEXIST, 0, 12345, -1};
  for (int error : errors) {
    const std::string expected = std::strerror(error);
    EXPECT_EQ(platform::ErrorText(error), expected) << "error " << error;
  }
}

}  // namespace
}  // namespace datehunt
