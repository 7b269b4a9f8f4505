#pragma once

#include <QAccessible>

class QModelIndex;

namespace vantora {

class ListTable;

// What screen readers see of the list: a table whose children are its cells
// alone, numbered row by row (the hidden headers are left out). A cell's one
// action is the press, which opens its row as Return does.
namespace ListTableAccessible {

QAccessibleInterface* create(ListTable& table);

// Tells screen readers about a change on a cell of the list (the focus moving
// to it, its selection).
void notify(ListTable& table, QAccessible::Event change, const QModelIndex& cell);

}  // namespace ListTableAccessible

}  // namespace vantora
