#!/usr/bin/env bash
# Renders the README's screenshots of the window programs with the demo network.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target uishot convshot reference_data >/dev/null
mkdir -p docs
build/tools/uishot docs/main-window.png
build/tools/uishot docs/line-report.png 4
build/tools/uishot docs/span-parameters.png 1
build/tools/uishot docs/initial-data.png 2
build/tools/uishot docs/initial-conditions.png ru
build/tools/uishot docs/span-view.png 3v 4
build/tools/uishot docs/line-plots.png 4g
build/tools/uishot docs/weather-rating.png rating
build/tools/uishot ui/resources/help/weather-rating.png rating-chart
build/tools/uishot docs/print-preview.png preview 4
build/tools/uishot docs/import-window.png import
build/tools/uishot docs/equipment.png equipment
build/tools/uishot docs/catalogue.png catalogue
build/tools/convshot docs/converter.png
echo "docs/main-window.png docs/line-report.png docs/span-parameters.png docs/initial-data.png docs/initial-conditions.png docs/span-view.png docs/line-plots.png docs/weather-rating.png docs/print-preview.png ui/resources/help/weather-rating.png docs/import-window.png docs/equipment.png docs/catalogue.png docs/converter.png"
