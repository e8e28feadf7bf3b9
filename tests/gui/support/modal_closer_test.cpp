#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "gui/app/forms.h"
#include "gui/support/gui_test_support.h"

namespace datehunt {
namespace {

using test::App;
using test::ModalCloser;

// A message box that the test expects is closed by its closer; any other fails the test and is
// closed all the same, so that the test ends instead of waiting on it.
TEST(ModalCloser, ClosesExpectedBoxesAndFailsTheTestOnAnyOther) {
  App();
  struct Case {
    const char* what;
    const char* closer;  // the name of the live closer, or none
    bool fails;
  };
  const Case cases[] = {
      {"no closer", nullptr, true},
      {"a closer of message boxes", "MESSAGE", false},
      {"a closer of another window only", "DHSAMPLE", true},
  };
  for (const Case& c : cases) {
    std::optional<ModalCloser> closer;
    if (c.closer != nullptr) closer.emplace(c.closer);
    if (c.fails) {
      EXPECT_NONFATAL_FAILURE(ShowMessage(nullptr, "Nobody waits for this.", "SURPRISE"),
                              "Nobody waits for this.");
    } else {
      ShowMessage(nullptr, "Expected.", "NOTICE");
      EXPECT_EQ(closer->seen(), 1) << c.what;
      EXPECT_EQ(closer->texts(), QStringList{"Expected."}) << c.what;
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.what;
  }
}

}  // namespace
}  // namespace datehunt
