#!/usr/bin/env bash
# The headless layers must not use Qt Gui or Widgets: the batch tool and the tests run
# them without a display. The printed documents (print/) paint with Qt Gui, and the batch
# tool reaches them through the offscreen platform in one file (cli/pdf_writer.cpp);
# neither of them uses widgets.
set -u
root=${1:?source folder}
gui='#[[:space:]]*include[[:space:]]*[<"](QtWidgets|QtGui|QtPrintSupport|QWidget|QApplication|QGuiApplication|QMainWindow|QPainter|QMessageBox|QImage|QPixmap|QColor|QFont|QPdfWriter|QPrinter)'
widgets='#[[:space:]]*include[[:space:]]*[<"](QtWidgets|QtPrintSupport|QWidget|QApplication|QMainWindow|QMessageBox|QDialog|QPrinter|QPrintDialog|QPrintPreviewDialog|qcustomplot)'
lower="model catalogs engine measure excel convert app"
bad=$(for d in $lower; do grep -rnE "$gui" "$root/$d" 2>/dev/null; done)
bad2=$(for d in $lower; do grep -nE 'Qt6?::(Gui|Widgets|PrintSupport)' "$root/$d/CMakeLists.txt" 2>/dev/null; done)
bad3=$(for d in print cli; do grep -rnE "$widgets" "$root/$d" 2>/dev/null; done)
bad4=$(for d in print cli; do grep -nE 'Qt6?::(Widgets|PrintSupport)' "$root/$d/CMakeLists.txt" 2>/dev/null; done)
bad5=$(grep -rnE "$gui" "$root/cli" --exclude=pdf_writer.cpp 2>/dev/null)
if [ -n "$bad$bad2" ]; then
  echo "Qt Gui or Widgets used below print/ and ui/:"
  printf '%s\n' "$bad" "$bad2"
  exit 1
fi
if [ -n "$bad3$bad4" ]; then
  echo "Qt Widgets used in print/ or cli/ (only Qt Gui, offscreen, is theirs):"
  printf '%s\n' "$bad3" "$bad4"
  exit 1
fi
if [ -n "$bad5" ]; then
  echo "Qt Gui used in cli/ outside pdf_writer.cpp:"
  printf '%s\n' "$bad5"
  exit 1
fi
echo "layers: no Qt Gui or Widgets in $lower; no Qt Widgets in print, cli"
