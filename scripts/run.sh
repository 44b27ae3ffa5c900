#!/usr/bin/env bash
# Sets up, builds and starts Kestrel on the embedded demo database. Without a display it
# runs on a virtual display, saves a screenshot to run/screenshot.png and ends.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

RUN_DIR=$PWD/run
mkdir -p "$RUN_DIR"
DB="$RUN_DIR/demo.fdb"
if [ ! -f "$DB" ]; then
  build/kestrel --create-demo "$DB"
fi
# sistema.ini lives next to the program.
cat > build/sistema.ini <<INI
[Dados]
Dir=$DB
[Temp]
Dir=$RUN_DIR/temp.gdb
[Sistema]
AjustarDataHora=false
INI

if [ -n "${DISPLAY:-}" ]; then
  exec build/kestrel "$@"
fi

SHOT="$RUN_DIR/screenshot.png"
Xvfb :92 -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
trap 'kill $XVFB_PID 2>/dev/null || true' EXIT
export DISPLAY=:92
sleep 1
build/kestrel "$@" &
APP_PID=$!
sleep "${KESTREL_SCREENSHOT_DELAY:-6}"
import -window root "$SHOT"
kill "$APP_PID" 2>/dev/null || true
wait "$APP_PID" 2>/dev/null || true
echo "Sem tela: o Kestrel rodou numa tela virtual; imagem da tela salva em $SHOT"
