# A real AT-SPI client: prints the program's accessible tree, one element a
# line, as "depth|role|name|text|states" (text only for elements with a text
# interface; states: showing, focused, selected, read-only).
import sys
import pyatspi

APP = sys.argv[1] if len(sys.argv) > 1 else "vantora"


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount).replace("\n", " ")
    except NotImplementedError:
        return ""


def states_of(node):
    states = node.getState()
    names = []
    for state, word in ((pyatspi.STATE_SHOWING, "showing"), (pyatspi.STATE_FOCUSED, "focused"),
                        (pyatspi.STATE_SELECTED, "selected"), (pyatspi.STATE_EDITABLE, "editable")):
        if states.contains(state):
            names.append(word)
    return ",".join(names)


def walk(node, depth):
    print("%d|%s|%s|%s|%s" % (depth, node.getRoleName(), node.name, text_of(node)[:80], states_of(node)), flush=True)
    if node.getRole() == pyatspi.ROLE_TABLE:
        # Rows of a long table: the first few (a quiz question's four, with
        # their headers) are enough.
        count = min(node.childCount, 12)
    else:
        count = node.childCount
    for index in range(count):
        child = node.getChildAtIndex(index)
        if child is not None:
            walk(child, depth + 1)


desktop = pyatspi.Registry.getDesktop(0)
for app in desktop:
    if app is not None and app.name == APP:
        walk(app, 0)
        sys.exit(0)
print("no application " + APP, file=sys.stderr)
sys.exit(1)
