/*
 * Drives windows in the GUI tests with simulated keys and clicks, and polls for modal windows
 * meanwhile. App builds the one application object together with a guard timer that fails the test
 * on a message box no live ModalCloser names; the closers announce themselves through a shared
 * list. Both timers fire only while an event loop runs, so a test has to wait through WaitUntil or
 * qWait, or be inside a modal loop. The PDF helpers match patterns in the raw file text and do not
 * parse the format.
 */
#include "gui/support/gui_test_support.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <algorithm>
#include <cstdio>
#include <regex>

namespace datehunt::test {

namespace {

// The closers alive now; a message box that none of them names is unexpected.
std::vector<const ModalCloser*>& LiveClosers() {
  // The pointers are not owned: each closer adds itself when built and takes itself out when
  // destroyed.
  static std::vector<const ModalCloser*> closers;
  return closers;
}

void CloseUnexpectedMessageBox() {
  // The cast yields null both when no modal window is active and when the active one is not a
  // message box, so other dialogs are left alone.
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (box == nullptr) return;
  const auto& closers = LiveClosers();
  if (std::any_of(closers.begin(), closers.end(),
                  [box](const ModalCloser* c) { return c->name() == box->objectName(); })) {
    return;
  }
  ADD_FAILURE() << "an unexpected message box \"" << box->windowTitle().toStdString()
                << "\": " << box->text().toStdString();
  // The failure above does not stop the test, and an open box could hold it in its modal loop, so
  // the box is closed as well.
  box->close();
}

}  // namespace

QApplication& App() {
  static QApplication* app = [] {
    // QApplication keeps referring to argc and argv for as long as it lives, so they are static
    // rather than locals of the lambda.
    static int argc = 1;
    static char name[] = "gui_test";
    static char* argv[] = {name, nullptr};
    auto* application = new QApplication(argc, argv);
    auto* guard = new QTimer(application);
    QObject::connect(guard, &QTimer::timeout, &CloseUnexpectedMessageBox);
    guard->start(20);
    return application;
  }();
  return *app;
}

// The context is built from temp's path, so temp must be the earlier member.
GuiHome::GuiHome() : context(DataDir(temp.path())) {
  App();
  qputenv("DATEHUNT_HOME", QFile::encodeName(QString::fromStdString(temp.path().string())));
  context.print_to_pdf_only = true;
}

// The variable is cleared, not put back to an earlier value, so homes should not overlap in time.
GuiHome::~GuiHome() {
  qunsetenv("DATEHUNT_HOME");
}

QString GuiHome::Path(const QString& name) const {
  return QString::fromStdString(temp.path().string()) + QLatin1Char('/') + name;
}

ModalCloser::ModalCloser(QString name, std::function<void(QWidget*)> inspect)
    : name_(std::move(name)), inspect_(std::move(inspect)) {
  App();
  LiveClosers().push_back(this);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal->objectName() != name_) return;
    // Counts every closed window of that name, while texts_ grows only for message boxes, so the
    // two can differ in length.
    ++seen_;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) texts_.push_back(box->text());
    if (inspect_) inspect_(modal);
    modal->close();
  });
  timer_.start(5);
}

ModalCloser::~ModalCloser() {
  auto& closers = LiveClosers();
  closers.erase(std::remove(closers.begin(), closers.end(), this), closers.end());
}

// The condition is tested before the clock, so one that already holds returns true even with a
// limit of 0.
bool WaitUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QTest::qWait(5);
  }
  return true;
}

void TypeAndReturn(QWidget& window, const char* name, const QString& text) {
  auto* field = Control<QLineEdit>(window, name);
  // keyClicks types into whatever is there, so the old text has to go first.
  field->clear();
  QTest::keyClicks(field, text);
  QTest::keyClick(field, Qt::Key_Return);
}

void Click(QWidget& window, const char* name) {
  QTest::mouseClick(Control<QPushButton>(window, name), Qt::LeftButton);
}

std::vector<std::string> Shown(QWidget& window, const char* name) {
  auto* list = Control<QListWidget>(window, name);
  std::vector<std::string> lines;
  for (int k = 0; k < list->count(); ++k) lines.push_back(list->item(k)->text().toStdString());
  return lines;
}

void SelectRow(QWidget& window, int row, const char* name) {
  auto* list = Control<QListWidget>(window, name);
  // Item views take mouse events on their viewport, and visualItemRect answers in its coordinates.
  // The row must exist.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(row)).center());
}

void DoubleClickRow(QListWidget* list, int row) {
  const QPoint at = list->visualItemRect(list->item(row)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

std::vector<PdfPage> PdfPages(const std::filesystem::path& path) {
  const std::string pdf = ReadFile(path);
  std::vector<PdfPage> pages;
  // Counts page objects but not the page tree: in "/Type /Pages" no word ends after "Page", so it
  // does not match.
  const std::regex page(R"(/Type\s*/Page\b[^s])");
  const std::regex box(R"(/MediaBox\s*\[\s*([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s*\])");
  const auto page_count = std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), {});
  std::smatch m;
  std::string::const_iterator from = pdf.begin();
  while (std::regex_search(from, pdf.end(), m, box)) {
    // Upper corner minus lower corner: [0 0 595 842] gives 595 by 842.
    pages.push_back({std::stod(m[3]) - std::stod(m[1]), std::stod(m[4]) - std::stod(m[2])});
    from = m.suffix().first;
  }
  // The number of page objects decides: three pages sharing one MediaBox give one real size and
  // two of 0 by 0, and surplus boxes are dropped.
  if (static_cast<size_t>(page_count) != pages.size())
    pages.resize(static_cast<size_t>(page_count));
  return pages;
}

std::pair<double, double> PdfPageSize(const std::string& path) {
  const std::string pdf = ReadFile(path);
  const size_t at = pdf.find("/MediaBox");
  if (at == std::string::npos) return {0, 0};
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // Reads the first MediaBox only. A blank in the format matches any run of white space, even
  // none, so "/MediaBox[0 0 612 792]" also gives 612 by 792; fewer than four numbers give 0 by 0.
  if (std::sscanf(pdf.c_str() + at, "/MediaBox [%lf %lf %lf %lf]", &x0, &y0, &x1, &y1) != 4) {
    return {0, 0};
  }
  return {x1 - x0, y1 - y0};
}

}  // namespace datehunt::test
