#!/bin/sh
# Starts or stops a persistent wineserver for the test run. Without one,
# every test process pays Wine's start-up, and the helper processes Wine
# starts hold the test's output pipes open until they exit.
# Usage: wine-server.sh start|stop WINE   (WINEPREFIX comes from the environment)
set -eu
wine=$2
server=$(dirname "$(command -v "$wine")")/wineserver
[ -x "$server" ] || server=wineserver
case "$1" in
  start)
    "$server" -p </dev/null >/dev/null 2>&1
    # Start Wine's services now, detached from any pipe a test reads.
    "$wine" cmd.exe /c exit </dev/null >/dev/null 2>&1
    ;;
  stop)
    "$server" -k </dev/null >/dev/null 2>&1 || true
    ;;
esac
