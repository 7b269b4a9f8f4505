# A real AT-SPI client: presses the menu item of the given name in the given
# program's menu bar, as a screen reader's user would.
#   press-menu-item.py APPLICATION ITEM
import sys
import pyatspi
from accessible_search import application, find

APP, ITEM = sys.argv[1], sys.argv[2]

app = application(APP)
if app is None:
    sys.exit("no application " + APP)
item = find(app, pyatspi.ROLE_MENU_ITEM, ITEM)
if item is None:
    sys.exit("no menu item " + ITEM)
item.queryAction().doAction(0)
