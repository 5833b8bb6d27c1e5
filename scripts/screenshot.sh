#!/usr/bin/env bash
# Renders the README's screenshots of the window program with the demo network.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target uishot convshot reference_data >/dev/null
mkdir -p docs
build/tools/uishot docs/main-window.png
build/tools/uishot docs/line-report.png 4
build/tools/uishot docs/span-parameters.png 1
build/tools/uishot docs/initial-data.png 2
build/tools/uishot docs/initial-conditions.png ru
build/tools/convshot docs/converter.png
echo "docs/main-window.png docs/line-report.png docs/span-parameters.png docs/initial-data.png docs/initial-conditions.png docs/converter.png"
