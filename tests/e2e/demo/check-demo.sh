#!/usr/bin/env bash
# The try-it demo, as a user runs it without a display: a screenshot of the window with the
# simulated devices listed, and the command line's table of the same devices.
#   check-demo.sh BUILD_DIR
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
count=5

rm -rf "$build/demo"
output=$(env -u DISPLAY "$here/../../../tools/demo/parvex-demo" "$build" "$count" 2>&1)
echo "$output"

screenshot="$build/demo/parvex-demo.png"
[ -s "$screenshot" ] || { echo "FAIL: no screenshot at $screenshot"; exit 1; }
grep -q "Screenshot: $screenshot" <<<"$output" || { echo "FAIL: screenshot path not printed"; exit 1; }

listed=$(echo "$output" | grep -c '^192\.168\.1\.' || true)
[ "$listed" -eq "$count" ] || { echo "FAIL: the table lists $listed of $count devices"; exit 1; }

# The window searched too: its requests reach the simulator from more than the command line.
sources=$(grep -o '"source":"[^"]*"' "$build/demo/simulator-log.jsonl" | sort -u | wc -l)
[ "$sources" -ge 2 ] || { echo "FAIL: only $sources search socket(s) reached the simulator"; exit 1; }

# The window's screenshot is not blank: a window with text shows many colours.
colours=$(convert "$screenshot" -format %k info:)
[ "$colours" -gt 8 ] || { echo "FAIL: the screenshot looks blank ($colours colours)"; exit 1; }
echo "PASS: screenshot with $colours colours, $listed devices listed"
