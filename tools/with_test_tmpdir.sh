#!/usr/bin/env bash
# Runs a test command with a temporary folder of its own (TMPDIR), and fails when the command left anything in it.
#
# usage: tools/with_test_tmpdir.sh FOLDER COMMAND [ARGUMENT]...
#
# FOLDER is made anew and empty; every test takes its scratch folders there, so
# whatever is still in it once COMMAND has ended was left behind by a test.
set -uo pipefail
folder=$1
shift
rm -rf "$folder"
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
TMPDIR=$folder "$@"
status=$?
left=$(find "$folder" -mindepth 1 -maxdepth 1 | sort)
if [ -n "$left" ]; then
    echo "the tests left $(echo "$left" | wc -l) entries in their temporary folder $folder:" >&2
    echo "$left" | head -n 20 | sed 's/^/  /' >&2
    [ "$status" -ne 0 ] || status=1
else
    rmdir "$folder"
fi
exit "$status"
