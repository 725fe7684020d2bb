#!/usr/bin/env bash
# The test scripts' helpers must pass on a command's failure: a step that
# fails but is reported as passing would let a broken change land.
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib/run.sh"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
fails=0
for code in 1 2 3 66; do
  quietly "$log" sh -c "echo its own words; exit $code" 2>/dev/null
  got=$?
  if [ "$got" -ne "$code" ]; then echo "quietly: a command that exited $code returned $got"; fails=1; fi
done
quietly "$log" true || { echo "quietly: a passing command returned $?"; fails=1; }
out=$(quietly "$log" sh -c 'echo its own words; exit 1' 2>&1)
case "$out" in *"its own words"*) ;; *) echo "quietly: a failure did not show its log"; fails=1 ;; esac
exit "$fails"
