#include "window/ListModel.h"

#include "nav/Navigator.h"

namespace vantora {

ListModel::ListModel(const Navigator& navigator, QObject* parent) : QAbstractTableModel(parent), navigator(navigator) {}

int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows;
}

int ListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !navigator.menu || index.row() >= liveRows()) return {};
    const MenuItem& item = *navigator.menu->items()[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
        case Qt::AccessibleTextRole:
            return QString::fromStdString(navigator.displayLabel(item));
        case Qt::AccessibleDescriptionRole:
            return item.hint ? QString::fromStdString(*item.hint) : QVariant();
        case Qt::FontRole:
            return bodyFont;
        default:
            return {};
    }
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

int ListModel::liveRows() const {
    return navigator.menu ? static_cast<int>(navigator.menu->items().size()) : 0;
}

void ListModel::reload() {
    beginResetModel();
    rows = liveRows();
    endResetModel();
}

void ListModel::relabel() {
    if (rows > 0) emit dataChanged(index(0, 0), index(rows - 1, 0));
}

}  // namespace vantora
