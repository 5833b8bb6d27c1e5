#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the demo network.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
demo="build/demo/ВЛ 110 кВ Северная - Заречная.ksr"
if [ -x build/ksrcalc ]; then
  exec build/ksrcalc "$@"
fi
# Until the window program exists, the batch tool shows the demo network.
build/ksr check "$demo"
build/ksr line-report "$demo" --line 1
echo
echo "One span in detail: build/ksr span-report \"$demo\" --line 1 --span 4"
echo "More commands:      build/ksr --help"
