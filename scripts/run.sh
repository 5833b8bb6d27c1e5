#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the demo network.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
demo="build/demo/ВЛ 110 кВ Северная - Заречная.ksr"
if [ -x build/ksrcalc ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec build/ksrcalc "$@"
fi
# Without a display (or without the window program) the batch tool shows the demo network.
[ -x build/ksrcalc ] && echo "No display: the window program needs one. The batch tool shows the demo network instead." >&2
build/ksr check "$demo"
build/ksr line-report "$demo" --line 1
echo
echo "One span in detail: build/ksr span-report \"$demo\" --line 1 --span 4"
echo "More commands:      build/ksr --help"
