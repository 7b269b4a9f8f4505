/*
 * Presents the list to screen readers as a grid of cells without headers. The table object makes a
 * cell object when one is asked for, registers it with QAccessible and keeps its id in a map under
 * the cell's child index. That index runs row by row, and child(), indexOfChild(), the map and
 * notify() must agree on it. When rows or columns change, modelChange() files the surviving cells
 * under their new indexes and deletes the rest. A press goes back to the list through
 * pressLater().
 */
#include "window/ListTableAccessible.h"

#include "window/ListTable.h"

#include <QAccessibleWidget>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QPointer>

#include <map>

namespace vantora::ListTableAccessible {
namespace {

// With 3 columns, row 2 column 1 is 2 * 3 + 1 = 7, and child(7) turns it back into 7 / 3 = 2 and 7
// % 3 = 1. The cell must be valid, since an invalid index has no model to ask.
int childIndex(const QModelIndex& cell) { return cell.row() * cell.model()->columnCount() + cell.column(); }

// The member pointer picks row or column, so selected rows and selected columns share one loop;
// the order of the indexes is kept.
QList<int> sectionsOf(const QModelIndexList& indexes, int (QModelIndex::*section)() const) {
    QList<int> sections;
    for (const QModelIndex& index : indexes) sections.push_back((index.*section)());
    return sections;
}

class CellAccessible : public QAccessibleInterface,
                       public QAccessibleTableCellInterface,
                       public QAccessibleActionInterface {
public:
    CellAccessible(ListTable& table, const QModelIndex& cell) : view(&table), cell(cell) {}

    const QPersistentModelIndex& modelIndex() const { return cell; }
    const ListTable* list() const { return view; }

    // A reader may hold a cell after its row, its model or the whole list is gone. The persistent
    // index turns invalid when its row is removed or the model is reset, and the model comparison
    // catches a list that was given another model. The methods that read the cell ask this first.
    bool isValid() const override {
        return view && view->model() && view->selectionModel() && cell.isValid() && cell.model() == view->model();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view ? view->window()->windowHandle() : nullptr; }
    // Asked of Qt each time instead of kept as a pointer, so the cell holds nothing that dangles
    // if the table goes first.
    QAccessibleInterface* parent() const override {
        return view ? QAccessible::queryAccessibleInterface(view) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::Cell; }

    QString text(QAccessible::Text kind) const override {
        if (!isValid()) return {};
        if (kind == QAccessible::Name) {
            // The accessible text wins where the model gives one; otherwise the shown text is
            // read.
            const QString spoken = cell.data(Qt::AccessibleTextRole).toString();
            return spoken.isEmpty() ? cell.data(Qt::DisplayRole).toString() : spoken;
        }
        if (kind == QAccessible::Description) return cell.data(Qt::AccessibleDescriptionRole).toString();
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) return {};
        // visualRect() counts from the viewport, while accessibility wants screen positions: a
        // cell at (0, 40) in a viewport at (300, 200) becomes (300, 240). A null rectangle stays
        // null and unmoved.
        const QRect shown = view->visualRect(cell);
        return shown.isNull() ? shown : shown.translated(view->viewport()->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) return state;
        const QRect listArea(view->mapToGlobal(QPoint(0, 0)), view->size());
        // A cell scrolled out of the list, or one with a null rectangle, does not intersect the
        // list and so counts as invisible.
        state.invisible = !listArea.intersects(rect());
        state.selected = view->selectionModel()->isSelected(cell);
        // This follows the current index, not the keyboard focus, so a cell stays focused here
        // while the list itself is not. In a selected row several cells can be selected, but one
        // is focused.
        state.focused = view->selectionModel()->currentIndex() == cell;
        state.selectable = state.focusable = (cell.flags() & Qt::ItemIsSelectable) != 0;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The casts matter: each base sits at its own address inside the object, and a plain this
        // returned as void* would point at the wrong one.
        if (type == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // QAccessibleTableCellInterface: one row of one column, without headers.
    bool isSelected() const override { return isValid() && view->selectionModel()->isSelected(cell); }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return isValid() ? cell.column() : -1; }
    int rowIndex() const override { return isValid() ? cell.row() : -1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    // QAccessibleActionInterface: the press, the first and only action.
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        // The press is put off because opening a row can change the list, and modelChange() may
        // then delete this very cell while the call is still running in it.
        if (action == pressAction() && isValid()) view->pressLater(cell);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<ListTable> view;
    QPersistentModelIndex cell;
};

// The cells are made when a reader asks for them and kept, each under its
// child index, until the rows change under them.
class TableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TableAccessible(ListTable& table) : QAccessibleWidget(&table, QAccessible::Table) {}
    ~TableAccessible() override {
        // QAccessible keeps registered interfaces by id and does not tie the cells to this table,
        // so they are deleted here.
        for (const auto& [index, id] : cells) QAccessible::deleteAccessibleInterface(id);
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The base class is not consulted, so the action interface a plain widget offers is not
        // passed on; pressing belongs to the cells.
        return type == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface*>(this) : nullptr;
    }
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Description ? list().accessibleDescription() : list().accessibleName();
    }

    int childCount() const override { return rowCount() * columnCount(); }
    QAccessibleInterface* child(int index) const override {
        // This also guards the division below: without a model or columns childCount() is 0, and
        // every index is turned away before columnCount() can divide by zero.
        if (index < 0 || index >= childCount()) return nullptr;
        return cellInterface(list().model()->index(index / columnCount(), index % columnCount()));
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* cell = dynamic_cast<const CellAccessible*>(child);
        // A cell of another list, or one whose row is gone, has no place among these children;
        // childIndex() may run only after this check.
        if (!cell || cell->list() != &list() || !cell->isValid()) return -1;
        return childIndex(cell->modelIndex());
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // The reverse of the cell's rect(): a screen position becomes a viewport position. A point
        // on no cell gives null.
        const QModelIndex cell = list().indexAt(list().viewport()->mapFromGlobal(QPoint(x, y)));
        return cell.isValid() ? cellInterface(cell) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = list().currentIndex();
        return current.isValid() ? cellInterface(current) : nullptr;
    }

    // QAccessibleTableInterface.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        const QModelIndex cell = list().model() ? list().model()->index(row, column) : QModelIndex();
        return cell.isValid() ? cellInterface(cell) : nullptr;
    }
    int rowCount() const override { return list().model() ? list().model()->rowCount() : 0; }
    int columnCount() const override { return list().model() ? list().model()->columnCount() : 0; }
    QString rowDescription(int row) const override { return header(row, Qt::Vertical); }
    QString columnDescription(int column) const override { return header(column, Qt::Horizontal); }
    int selectedCellCount() const override { return static_cast<int>(selectedIndexes().size()); }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> selected;
        for (const QModelIndex& cell : selectedIndexes()) selected.push_back(cellInterface(cell));
        return selected;
    }
    int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
    int selectedColumnCount() const override { return static_cast<int>(selectedColumns().size()); }
    QList<int> selectedRows() const override {
        const auto* selection = list().selectionModel();
        // Qt counts a row as selected only when all its columns are, and a column only when all
        // its rows are. In a list of one row, selecting that row therefore selects the columns as
        // well.
        return selection ? sectionsOf(selection->selectedRows(), &QModelIndex::row) : QList<int>();
    }
    QList<int> selectedColumns() const override {
        const auto* selection = list().selectionModel();
        return selection ? sectionsOf(selection->selectedColumns(), &QModelIndex::column) : QList<int>();
    }
    bool isRowSelected(int row) const override {
        return list().selectionModel() && list().selectionModel()->isRowSelected(row);
    }
    bool isColumnSelected(int column) const override {
        return list().selectionModel() && list().selectionModel()->isColumnSelected(column);
    }
    // Selecting a row moves the list's cursor there, as the arrow keys do; the
    // current row stays selected, and columns are not selected apart.
    bool selectRow(int row) override {
        const QModelIndex cell = list().model() ? list().model()->index(row, 0) : QModelIndex();
        if (!cell.isValid() || !list().selectionModel()) return false;
        // The change goes through the selection model like one made by keys, so listeners to its
        // signals hear of it and the rest of the window can follow.
        list().selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return true;
    }
    bool unselectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectColumn(int) override { return false; }

    void modelChange(QAccessibleTableModelChangeEvent* change) override {
        // Changed data moves no cell, so the map still holds.
        if (change->modelChangeType() == QAccessibleTableModelChangeEvent::DataChanged) return;
        // The persistent indexes have already moved with their rows: in one column, a row inserted
        // at the top makes the cell filed under 0 report 1. A second map is filled because a new
        // index may still be taken by a cell not yet visited. After a model reset no index is
        // valid and the map ends empty.
        std::map<int, QAccessible::Id> kept;
        for (const auto& [index, id] : cells) {
            const auto* cell = static_cast<const CellAccessible*>(QAccessible::accessibleInterface(id));
            // The order counts: only a valid cell reaches emplace(), which fails when another cell
            // already took that index, and the loser is deleted. The cast above relies on
            // cellInterface() being the only place that adds ids.
            if (!cell || !cell->isValid() || !kept.emplace(childIndex(cell->modelIndex()), id).second)
                QAccessible::deleteAccessibleInterface(id);
        }
        cells = std::move(kept);
    }

private:
    ListTable& list() const { return *static_cast<ListTable*>(widget()); }

    QString header(int section, Qt::Orientation orientation) const {
        return list().model() ? list().model()->headerData(section, orientation).toString() : QString();
    }
    QModelIndexList selectedIndexes() const {
        return list().selectionModel() ? list().selectionModel()->selectedIndexes() : QModelIndexList();
    }

    // Gives the same object for the same cell on repeated calls, so a reader can recognise it. The
    // cell must be valid.
    QAccessibleInterface* cellInterface(const QModelIndex& cell) const {
        const int index = childIndex(cell);
        if (const auto known = cells.find(index); known != cells.end()) {
            auto* made = static_cast<CellAccessible*>(QAccessible::accessibleInterface(known->second));
            // A cell whose row has moved no longer matches the index it is filed under; it is
            // dropped and a new one made.
            if (made && made->modelIndex() == cell) return made;
            QAccessible::deleteAccessibleInterface(known->second);
            cells.erase(known);
        }
        auto* made = new CellAccessible(list(), cell);
        // Registering hands the object to QAccessible; the map keeps only the id, whose lookup can
        // come back null.
        cells.emplace(index, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    // Mutable, because the const queries fill it as they go.
    mutable std::map<int, QAccessible::Id> cells;
};

}  // namespace

QAccessibleInterface* create(ListTable& table) { return new TableAccessible(table); }

void notify(ListTable& table, QAccessible::Event change, const QModelIndex& cell) {
    // Nothing is built while no assistive technology listens.
    if (!QAccessible::isActive() || !cell.isValid()) return;
    QAccessibleEvent event(&table, change);
    // The event names the table and a child number; Qt finds the cell through child(), so it need
    // not have been made yet.
    event.setChild(childIndex(cell));
    QAccessible::updateAccessibility(&event);
}

}  // namespace vantora::ListTableAccessible
