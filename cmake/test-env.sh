#!/bin/sh
# Runs one test command in a fresh, private home: HOME, the XDG folders and TMPDIR
# point into a new temporary folder that is removed afterwards, and a bin folder of
# its own comes first on PATH so that tests can plant fake helper programs.
set -u
root=$(mktemp -d "${TMPDIR:-/tmp}/dyvex-test.XXXXXXXX") || exit 1
chmod 700 "$root"
mkdir -m 700 "$root/home" "$root/data" "$root/config" "$root/cache" "$root/runtime" "$root/tmp" "$root/bin"
HOME="$root/home"
XDG_DATA_HOME="$root/data"
XDG_CONFIG_HOME="$root/config"
XDG_CACHE_HOME="$root/cache"
XDG_RUNTIME_DIR="$root/runtime"
TMPDIR="$root/tmp"
DYVEX_TEST_BIN="$root/bin"
PATH="$root/bin:$PATH"
QT_QPA_PLATFORM=offscreen
LC_ALL=C.UTF-8
TZ=UTC
export HOME XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR TMPDIR DYVEX_TEST_BIN PATH QT_QPA_PLATFORM LC_ALL TZ
"$@"
status=$?
rm -rf "$root"
exit $status
