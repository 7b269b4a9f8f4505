# A real AT-SPI client: does the first (default) action of the list's cell of
# the given name in the given program, as a screen reader's user would, and
# prints the names of the cell's actions.
#   press-list-row.py APPLICATION ROW
import sys
import pyatspi
from accessible_search import application, find

APP, ROW = sys.argv[1], sys.argv[2]

app = application(APP)
if app is None:
    sys.exit("no application " + APP)
cell = find(app, pyatspi.ROLE_TABLE_CELL, ROW)
if cell is None:
    sys.exit("no row " + ROW)
action = cell.queryAction()
print(",".join(action.getName(index) for index in range(action.nActions)))
action.doAction(0)
