#pragma once

#include <QAbstractTableModel>
#include <QFont>

namespace vantora {

class Navigator;

// The navigator's visible rows as a one-column table. Each row shows the
// row's display label (with its mark) and carries its hint, if any, as
// accessibility help.
class ListModel : public QAbstractTableModel {
public:
    explicit ListModel(const Navigator& navigator, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setFont(const QFont& font) { bodyFont = font; }
    // Every row anew, from the navigator's menu.
    void reload();
    // The same rows with new labels, refilled in place.
    void relabel();

    // The rows of the navigator's menu now.
    int liveRows() const;

private:
    const Navigator& navigator;
    QFont bodyFont;
    int rows = 0;
};

}  // namespace vantora
