#include "gui/app/elided_text.h"

#include <QAbstractItemView>
#include <QApplication>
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
  full_ = text;
  setToolTip(text);
  setAccessibleDescription(text);
  Fit();
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Fit();
}

void ElidedLabel::Fit() {
  setText(fontMetrics().elidedText(full_, Qt::ElideMiddle, contentsRect().width()));
}

ElideMiddleDelegate::ElideMiddleDelegate(QAbstractItemView* view)
    : QStyledItemDelegate(view), view_(view) {}

QSize ElideMiddleDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  if (qobject_cast<QListView*>(view_) != nullptr) {
    size.setWidth(std::min(size.width(), view_->viewport()->width()));
  }
  return size;
}

void ElideMiddleDelegate::initStyleOption(QStyleOptionViewItem* option,
                                          const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  option->textElideMode = Qt::ElideMiddle;
}

bool ElideMiddleDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                    const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event->type() == QEvent::ToolTip && index.isValid() &&
      !index.data(Qt::ToolTipRole).isValid()) {
    const QString whole = index.data(Qt::DisplayRole).toString();
    if (DrawnText(view, index) != whole) {
      QToolTip::showText(event->globalPos(), whole, view->viewport(), option.rect);
      return true;
    }
  }
  return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void ElideItemsInTheMiddle(QAbstractItemView* view) {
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
    tip(0, list->count() - 1);
    QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, list,
                     [tip](const QModelIndex&, int first, int last) { tip(first, last); });
  }
}

QString DrawnText(QAbstractItemView* view, const QModelIndex& index) {
  // As the item view style draws an item's text: inside the text rectangle, less its margins.
  QStyleOptionViewItem option;
  option.initFrom(view->viewport());
  option.font = view->font();
  option.fontMetrics = view->fontMetrics();
  option.rect = view->visualRect(index);
  option.features |= QStyleOptionViewItem::HasDisplay;
  option.text = index.data(Qt::DisplayRole).toString();
  option.textElideMode = qobject_cast<ElideMiddleDelegate*>(view->itemDelegateForIndex(index))
                             ? Qt::ElideMiddle
                             : view->textElideMode();
  const QStyle* style = view->style();
  const QRect text_rect = style->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  return option.fontMetrics.elidedText(option.text, option.textElideMode,
                                       text_rect.width() - 2 * margin);
}

}  // namespace datehunt
