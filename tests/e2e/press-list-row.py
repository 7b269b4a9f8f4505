# A real AT-SPI client: does the first (default) action of the list's cell of
# the given name in the given program, as a screen reader's user would, and
# prints the names of the cell's actions.
#   press-list-row.py APPLICATION ROW
import sys
import pyatspi

APP, ROW = sys.argv[1], sys.argv[2]


def find(node):
    if node.getRole() == pyatspi.ROLE_TABLE_CELL and node.name == ROW:
        return node
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        found = find(child) if child is not None else None
        if found is not None:
            return found
    return None


for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.name == APP:
        cell = find(app)
        if cell is None:
            sys.exit("no row " + ROW)
        action = cell.queryAction()
        print(",".join(action.getName(index) for index in range(action.nActions)))
        action.doAction(0)
        sys.exit(0)
sys.exit("no application " + APP)
