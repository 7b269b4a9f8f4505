#!/bin/sh
# Stands in for a speech-dispatcher that will not start: it gives a reason on
# its error output and exits with an error, as a broken installation does.
echo "Speech Dispatcher: no audio output method could be opened" >&2
exit 1
