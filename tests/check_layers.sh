#!/usr/bin/env bash
# The headless layers must not use Qt Gui or Widgets: the batch tool and the tests run
# them without a display.
set -u
root=${1:?source folder}
bad=$(grep -rnE '#[[:space:]]*include[[:space:]]*[<"](QtWidgets|QtGui|QWidget|QApplication|QGuiApplication|QMainWindow|QPainter|QMessageBox|QImage|QPixmap|QColor|QFont)' \
  "$root/model" "$root/catalogs" "$root/engine" "$root/measure" "$root/excel" 2>/dev/null)
bad2=$(grep -nE 'Qt6?::(Gui|Widgets)' "$root/model/CMakeLists.txt" "$root/catalogs/CMakeLists.txt" \
  "$root/engine/CMakeLists.txt" "$root/measure/CMakeLists.txt" "$root/excel/CMakeLists.txt" 2>/dev/null)
if [ -n "$bad$bad2" ]; then
  echo "Qt Gui or Widgets used below ui/:"
  printf '%s\n' "$bad" "$bad2"
  exit 1
fi
echo "layers: no Qt Gui or Widgets in model, catalogs, engine, measure, excel"
