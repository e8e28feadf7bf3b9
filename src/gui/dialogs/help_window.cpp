/*
 * Shows the help file in a list box and prints it on request. The window and the printout read the
 * file separately, the window once when it is built and Print at each press, so a printout follows
 * the file as it is at that moment.
 */
#include "gui/dialogs/help_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/shell/data_dir.h"
#include "engine/shell/list_file.h"
#include "gui/app/forms.h"
#include "gui/app/gui_context.h"
#include "gui/dialogs/entry_list.h"

namespace datehunt {
namespace {

constexpr char kTitle[] = "DATEHUNT Quick Help";

}  // namespace

HelpWindow::HelpWindow(GuiContext& context, QWidget* parent) : QDialog(parent), context_(context) {
  SetUpWindow(this, "DHHELP", kTitle);

  list_ = new EntryList("LIST1", this);
  list_->setAccessibleName("Quick help text");
  print_ = new QToolButton(this);
  print_->setObjectName("IMBTN1");
  print_->setIcon(QIcon(ShippedPicture("PORT.BMP")));
  print_->setIconSize(QSize(32, 32));
  print_->setToolTip("Print this window (portrait)");
  print_->setAccessibleName("Print");
  // The button keeps its room in the row while it is hidden, so the status beside it does not
  // shift.
  QSizePolicy keep = print_->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  print_->setSizePolicy(keep);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(print_);
  bottom->addWidget(MakePrintStatus(this), 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addLayout(bottom);
  resize(640, 520);

  connect(print_, &QToolButton::clicked, this, &HelpWindow::Print);
  // AppendFile rather than OpenFile: this list is never saved here, so it needs no snapshot.
  list_->AppendFile(context_.data_dir.File(kHelpFile));
  SetAccessibleNames(this);
}

void HelpWindow::Print() {
  // The whole help text, on as many pages as it needs, not the part the window shows.
  QStringList lines;
  // DisplayText is also what EntryList shows, so the printed lines match those on screen.
  for (const std::string& line : ReadListFile(context_.data_dir.File(kHelpFile))) {
    lines << DisplayText(line);
  }
  // The lambda holds references to the local LINES, so it must have run before Print returns.
  PrintAndConfirm(this, {print_}, [&] {
    return PrintLines(lines, QString::fromLatin1(kTitle), context_.PrintTargetFor("DHHELP"));
  });
}

}  // namespace datehunt
