#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: embedded databases for most tests, and a
# local Firebird server over TCP for the tests that need one; then the same suite built
# with the address and undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

scripts/firebird-server.sh
export KESTREL_TEST_SERVER=localhost
export KESTREL_TEST_SERVER_DIR=/tmp/kestrel-tcp-tests
mkdir -p "$KESTREL_TEST_SERVER_DIR"
chmod 0777 "$KESTREL_TEST_SERVER_DIR"
if [ -z "${ISC_PASSWORD:-}" ] && [ -r /etc/firebird/3.0/SYSDBA.password ]; then
  # shellcheck disable=SC1091
  ISC_PASSWORD=$(. /etc/firebird/3.0/SYSDBA.password; echo "$ISC_PASSWORD")
  export ISC_PASSWORD
fi

# Windows under test render offscreen; a virtual display is there for what needs one.
if [ -z "${DISPLAY:-}" ]; then
  Xvfb :91 -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  trap 'kill $XVFB_PID 2>/dev/null || true' EXIT
  export DISPLAY=:91
fi
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# Test processes share one lock folder of their own (two processes on one embedded file
# must see each other).
export FIREBIRD_LOCK=${FIREBIRD_LOCK:-/tmp/kestrel-test-lock}
mkdir -p "$FIREBIRD_LOCK"

(cd build && ctest --output-on-failure -j2 "$@")

# The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer in a folder of
# its own, so memory faults and overflows fail CI too (benchmarks are not built there).
# KESTREL_SANITIZERS=0 leaves it out of a quick local run.
if [ "${KESTREL_SANITIZERS:-1}" != 0 ]; then
  BUILD_DIR=build-asan BUILD_TYPE=RelWithDebInfo scripts/setup.sh \
    -DKESTREL_SANITIZE=ON -DKESTREL_BENCH=OFF
  # Leaks are reported too, except those of the Firebird client library and its engine,
  # which keep allocations until the process ends (scripts/lsan.supp). The first report
  # ends the test program, so ctest fails.
  # The runtime's own record of each thread's dynamic TLS blocks can go stale when a library
  # with thread-local data is unloaded (the database engine is, at the end), and the leak
  # checker then now and then faulted reading it at exit, after every test had passed.
  # Without that record the blocks are still scanned: the dynamic linker allocates them,
  # and the leak checker counts what the dynamic linker allocates as reachable.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:halt_on_error=1:intercept_tls_get_addr=0}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  (cd build-asan && ctest --output-on-failure -j2 "$@")
fi
