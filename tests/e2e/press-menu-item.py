# A real AT-SPI client: presses the menu item of the given name in the given
# program's menu bar, as a screen reader's user would.
#   press-menu-item.py APPLICATION ITEM
import sys
import pyatspi

APP, ITEM = sys.argv[1], sys.argv[2]


def find(node):
    if node.getRole() == pyatspi.ROLE_MENU_ITEM and node.name == ITEM:
        return node
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        found = find(child) if child is not None else None
        if found is not None:
            return found
    return None


for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.name == APP:
        item = find(app)
        if item is None:
            sys.exit("no menu item " + ITEM)
        item.queryAction().doAction(0)
        sys.exit(0)
sys.exit("no application " + APP)
