# A real AT-SPI client: prints the name of every Notification that becomes
# showing, one per line, after printing "ready".
import sys
import pyatspi


def on_showing(event):
    if event.detail1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
        # Read the name afresh, as a screen reader does for a new notification.
        event.source.clear_cache()
        print("notification:" + event.source.name, flush=True)


pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
print("ready", flush=True)
pyatspi.Registry.start()
