#include "window/ListRowDelegate.h"

#include "window/ListController.h"
#include "window/ListTable.h"

#include <QPainter>

namespace vantora {

ListRowDelegate::ListRowDelegate(ListTable& table) : QStyledItemDelegate(&table), table(table) {}

void ListRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ListController* controller = table.listController();
    if (!controller) return;
    const Palette& palette = controller->palette();
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->fillRect(option.rect, palette.panel);
    if (selected) paintSelection(*painter, option.rect);

    const QFont font = index.data(Qt::FontRole).value<QFont>();
    painter->setFont(font);
    painter->setPen(selected ? palette.selectedText : palette.text);
    const QRect textArea = option.rect.adjusted(labelLeading, 0, -labelTrailing, 0);
    const QString label = index.data(Qt::DisplayRole).toString();
    const QString shown = QFontMetrics(font).elidedText(label, Qt::ElideRight, textArea.width());
    painter->drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
    painter->restore();
}

void ListRowDelegate::paintSelection(QPainter& painter, const QRect& bounds) const {
    const Palette& palette = table.listController()->palette();
    const QRect box = bounds.adjusted(2, 1, -2, -1);
    painter.fillRect(box, palette.selectedBg);
    if (table.isFirstResponder()) {
        // Two pixels wide, just inside the box.
        painter.setPen(QPen(palette.text, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.drawRect(QRectF(box).adjusted(1, 1, -1, -1));
    } else {
        QPen pen(palette.text, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setDashPattern({4, 3});
        painter.setPen(pen);
        painter.drawRect(QRectF(box).adjusted(1.5, 1.5, -1.5, -1.5));
    }
}

}  // namespace vantora
