#!/usr/bin/env bash
# Renders the README's screenshots of the window program with the demo network.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target uishot reference_data >/dev/null
mkdir -p docs
build/tools/uishot docs/main-window.png
build/tools/uishot docs/line-report.png 4
echo "docs/main-window.png docs/line-report.png"
