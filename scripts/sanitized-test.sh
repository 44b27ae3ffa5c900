#!/usr/bin/env bash
# Runs one test program of the sanitizer build (ctest's command there).
#
# At exit the leak checker stops every thread to read its stack. Its tracer sometimes
# faults while doing so ("LeakSanitizer has encountered a fatal error"), after every test
# has passed; then no leak check was made at all. In that one case the program runs once
# more, so the leak check gets made. Any other failure stands, a leak report included.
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
