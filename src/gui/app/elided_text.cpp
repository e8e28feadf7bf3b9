/*
 * Fits text to the room it has by cutting out its middle, for a label and for the items of a view.
 * The label works from its stored full text again at each new text and each resize. The delegate
 * shortens an item's text while filling in the style option, and FittedText repeats that step, so
 * the tooltip test and DrawnText measure as the drawing does.
 */
#include "gui/app/elided_text.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QListView>
#include <QListWidget>
#include <QResizeEvent>
#include <QToolTip>
#include <algorithm>

namespace datehunt {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
  // The layout gives the label the room there is; the text does not claim any.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setTextFormat(Qt::PlainText);
}

void ElidedLabel::SetFullText(const QString& text) {
  // A label that the program has not named is heard as its whole text, not as what shows.
  if (accessibleName().isEmpty() || accessibleName() == full_) setAccessibleName(text);
  // Stored after the name test above, which needs the old text to tell a name set here from one
  // the program chose.
  full_ = text;
  setToolTip(text);
  setAccessibleDescription(text);
  Fit();
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Fit();
}

// Elides from full_ and not from the text shown, so that a label made wider gets its lost
// characters back.
void ElidedLabel::Fit() {
  setText(fontMetrics().elidedText(full_, Qt::ElideMiddle, contentsRect().width()));
}

ElideMiddleDelegate::ElideMiddleDelegate(QAbstractItemView* view)
    : QStyledItemDelegate(view), view_(view) {}

QSize ElideMiddleDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  // Only a list is bounded: a hint of 900 in a viewport 300 wide becomes 300. A table keeps the
  // full hint.
  if (qobject_cast<QListView*>(view_) != nullptr) {
    size.setWidth(std::min(size.width(), view_->viewport()->width()));
  }
  return size;
}

void ElideMiddleDelegate::initStyleOption(QStyleOptionViewItem* option,
                                          const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  option->textElideMode = Qt::ElideMiddle;
  const int keep = index.data(kWholeStartRole).toInt();
  // Without the role the number is 0 and the eliding is left to the style. An empty rectangle
  // gives no width to measure against.
  if (keep <= 0 || option->rect.isEmpty()) return;
  const int room = TextRoom(*option);
  const QFontMetrics& metrics = option->fontMetrics;
  if (metrics.horizontalAdvance(option->text) <= room) return;
  // The start is set apart and the rest gets what remains: with room for 200 and a start 50 wide,
  // 150. A start wider than the room leaves 0, not a negative width.
  const QString start = option->text.left(keep);
  option->text = start + metrics.elidedText(option->text.mid(keep), Qt::ElideMiddle,
                                            std::max(0, room - metrics.horizontalAdvance(start)));
}

int ElideMiddleDelegate::TextRoom(const QStyleOptionViewItem& option) const {
  // As the item view style lays out an item's text: its text rectangle, less the margins.
  const QStyle* style = view_->style();
  // OPTION must already hold the item's text and features, from which the style works out the
  // rectangle. A focus margin of 2 makes the margin 3, so a rectangle 200 wide leaves 194.
  const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &option, view_);
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1;
  return text.width() - 2 * margin;
}

QString ElideMiddleDelegate::FittedText(QStyleOptionViewItem option,
                                        const QModelIndex& index) const {
  initStyleOption(&option, index);
  return option.fontMetrics.elidedText(option.text, option.textElideMode, TextRoom(option));
}

bool ElideMiddleDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                    const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event->type() == QEvent::ToolTip && index.isValid() &&
      !index.data(Qt::ToolTipRole).isValid()) {
    const QString whole = index.data(Qt::DisplayRole).toString();
    if (FittedText(option, index) != whole) {
      QToolTip::showText(event->globalPos(), whole, view->viewport(), option.rect);
      return true;
    }
  }
  return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void ElideItemsInTheMiddle(QAbstractItemView* view) {
  // The view does not take ownership of a delegate; as its child, this one is deleted with it.
  view->setItemDelegate(new ElideMiddleDelegate(view));
  view->setTextElideMode(Qt::ElideMiddle);
  if (auto* list = qobject_cast<QListView*>(view)) {
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setResizeMode(QListView::Adjust);
  }
  if (auto* list = qobject_cast<QListWidget*>(view)) {
    // Items of a list widget carry their whole text as their tooltip.
    const auto tip = [list](int first, int last) {
      for (int row = first; row <= last; ++row) {
        if (QListWidgetItem* item = list->item(row)) item->setToolTip(item->text());
      }
    };
    // Items already there are done now, later ones as their rows come in. For an empty list the
    // last row is -1 and the loop does nothing.
    tip(0, list->count() - 1);
    QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, list,
                     [tip](const QModelIndex&, int first, int last) { tip(first, last); });
  }
}

QString DrawnText(QAbstractItemView* view, const QModelIndex& index) {
  QStyleOptionViewItem option;
  option.initFrom(view->viewport());
  option.font = view->font();
  option.fontMetrics = view->fontMetrics();
  option.rect = view->visualRect(index);
  option.textElideMode = view->textElideMode();
  if (auto* delegate = qobject_cast<ElideMiddleDelegate*>(view->itemDelegateForIndex(index))) {
    return delegate->FittedText(option, index);
  }
  // A view of the plain delegate: its display text, elided as the view elides it.
  const QString text = index.data(Qt::DisplayRole).toString();
  option.text = text;
  // The style makes room for a text only when the option is marked as having one, so this precedes
  // the question.
  option.features |= QStyleOptionViewItem::HasDisplay;
  const QStyle* style = view->style();
  const QRect rect = style->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  return option.fontMetrics.elidedText(text, option.textElideMode, rect.width() - 2 * margin);
}

}  // namespace datehunt
