#pragma once

#include <QStyledItemDelegate>

namespace vantora {

class ListTable;

// Draws one row of the list in the theme's colours: the panel fill, and for
// the selected row a filled box with an outline that is solid and 2 pixels
// wide while the list has the focus, dashed and 1 pixel wide otherwise.
class ListRowDelegate : public QStyledItemDelegate {
public:
    static constexpr int labelLeading = 10;
    static constexpr int labelTrailing = 6;

    explicit ListRowDelegate(ListTable& table);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintSelection(QPainter& painter, const QRect& bounds) const;

    ListTable& table;
};

}  // namespace vantora
