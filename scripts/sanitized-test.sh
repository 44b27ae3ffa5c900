#!/usr/bin/env bash
# Runs one test program of the sanitizer build (ctest's command there).
#
# At exit the leak checker stops every thread and scans what they hold. Its tracer used to
# fault while doing so ("LeakSanitizer has encountered a fatal error") after every test had
# passed, and then no leak check was made at all. scripts/test.sh sets the option that took
# away the cause found; should the tracer fault all the same, the program runs once more,
# so the leak check gets made. Any other failure stands, a leak report included.
set -uo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$@" 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}
if [ "$rc" -ne 0 ] && grep -q 'LeakSanitizer has encountered a fatal error' "$log" &&
  grep -q '^\[  PASSED  \]' "$log" && ! grep -q '^\[  FAILED  \]' "$log"; then
  echo "The leak checker's tracer failed at exit, after every test passed: running again." >&2
  "$@"
  rc=$?
fi
exit "$rc"
