#!/bin/sh
# Stands in for a speech-dispatcher whose start never finishes.
exec sleep 30
