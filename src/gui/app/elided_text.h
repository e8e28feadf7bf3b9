// Long texts, paths above all, shown elided in the middle so that a file name's end stays in
// view, with the whole text in a tooltip: a label, and the items of every list and table.
#pragma once

#include <QLabel>
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace datehunt {

// A label that shows its text whole when it fits, else elided in the middle to its width, with
// the whole text in its tooltip and accessible description (and as its accessible name unless
// the program names it). It never widens its window.
class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ElidedLabel(QWidget* parent = nullptr);
  void SetFullText(const QString& text);
  const QString& FullText() const { return full_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Fit();

  QString full_;
};

// Draws items elided in the middle to the width their view gives them. In a list the items are
// never wider than its viewport, so the list does not scroll sideways; an item without a tooltip
// of its own shows its whole text as one when it is elided.
class ElideMiddleDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  // An item's number of leading characters that stay whole (an int), such as the figures before
  // a file name: only the rest of its text is elided.
  static constexpr int kWholeStartRole = Qt::UserRole + 100;

  explicit ElideMiddleDelegate(QAbstractItemView* view);

  // The text of INDEX as it is drawn in OPTION's rectangle.
  QString FittedText(QStyleOptionViewItem option, const QModelIndex& index) const;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  // The width there is for an item's text in OPTION's rectangle.
  int TextRoom(const QStyleOptionViewItem& option) const;

  QAbstractItemView* view_;
};

// VIEW (a list, a table) draws its items through an ElideMiddleDelegate: elided in the middle,
// whole in their tooltip; a list view no longer scrolls sideways.
void ElideItemsInTheMiddle(QAbstractItemView* view);

// The text VIEW draws for INDEX as it is laid out now: its display text elided as its delegate
// elides it to the room the item has.
QString DrawnText(QAbstractItemView* view, const QModelIndex& index);

}  // namespace datehunt
