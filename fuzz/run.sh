#!/usr/bin/env bash
# Runs each fuzz target for a short time, seeded with real files; SECONDS is the whole run,
# shared by the targets. fuzz_calc runs the calculations, so each of its inputs has a time
# limit: an iteration that never ends is a finding. Its seeds include the inputs that once
# hung (fuzz/corpus/calc, made by fuzz/corpus/make_calc_seeds.py).
#   fuzz/run.sh BUILD_DIR SECONDS
set -euo pipefail
build=${1:?build folder}; secs=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=$(mktemp -d); trap 'rm -rf "$corpus"' EXIT
mkdir -p "$corpus/line" "$corpus/cat" "$corpus/old" "$corpus/book" "$corpus/xls" "$corpus/xlsx" "$corpus/calc" \
  "$corpus/weather"
cp "$root"/fuzz/corpus/calc/*.ksr "$corpus/calc/"
# Small seeds: the fuzzer mutates faster on short inputs than on a whole network.
python3 - "$corpus/line" <<'PY'
import struct, sys, os
out = sys.argv[1]
span = bytearray(1561); struct.pack_into("<i", span, 113, 1)
line = bytearray(77); struct.pack_into("<i", line, 73, 1)
tail = bytearray(4044)
open(os.path.join(out, "one.ksr"), "wb").write(struct.pack("<i", 1) + line + span + tail)
# Two lines: a file of several lines is read by several threads.
open(os.path.join(out, "two.ksr"), "wb").write(struct.pack("<i", 2) + 2 * (line + span + tail))
open(os.path.join(out, "empty.ksr"), "wb").write(struct.pack("<i", 0))
PY
# Release 1.9: the start of a line record of one span, and a catalogue of one conductor.
python3 - "$corpus/old" <<'PY'
import struct, sys, os
out = sys.argv[1]
rec = bytearray(77 + 3772); struct.pack_into("<i", rec, 73, 1); struct.pack_into("<i", rec, 77 + 1200, 14)
struct.pack_into("<f", rec, 77 + 1208, 60.0); struct.pack_into("<f", rec, 77 + 1284, 120.0)
open(os.path.join(out, "line.bin"), "wb").write(rec)
entry = bytes([2]) + "АС".encode("cp1251") + bytes(28) + struct.pack("<8f", 95, 16, 1.35, 0.51, 0.306, 0.004, 314, 125)
open(os.path.join(out, "cat.bin"), "wb").write(bytes([1]) + entry + bytes(1020))
PY
# A small hand-made .xlsx package, and the .xls test fixtures.
python3 - "$corpus/book" <<'PY'
import sys, os, zipfile
ns = ('xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')
rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
with zipfile.ZipFile(os.path.join(sys.argv[1], "mini.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("[Content_Types].xml", '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>')
    z.writestr("_rels/.rels",
               '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
               '<Relationship Id="rId1" Type="%sofficeDocument" Target="xl/workbook.xml"/></Relationships>' % rel)
    z.writestr("xl/workbook.xml", '<workbook %s><sheets><sheet name="A" sheetId="1" r:id="rId1"/></sheets></workbook>' % ns)
    z.writestr("xl/_rels/workbook.xml.rels",
               '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
               '<Relationship Id="rId1" Type="%sworksheet" Target="worksheets/sheet1.xml"/>'
               '<Relationship Id="rId2" Type="%ssharedStrings" Target="sharedStrings.xml"/>'
               '<Relationship Id="rId3" Type="%sstyles" Target="styles.xml"/></Relationships>' % (rel, rel, rel))
    z.writestr("xl/sharedStrings.xml", '<sst %s><si><t>12-13</t></si><si><t>2хАС/300/39</t></si></sst>' % ns)
    z.writestr("xl/styles.xml", '<styleSheet %s><cellXfs><xf numFmtId="0"/><xf numFmtId="22"/></cellXfs></styleSheet>' % ns)
    z.writestr("xl/worksheets/sheet1.xml",
               '<worksheet %s><sheetData><row r="3"><c r="A3" s="1"><v>40739.6</v></c><c r="B3" t="s"><v>0</v></c>'
               '<c r="C3" t="s"><v>1</v></c><c r="D3"><v>2</v></c><c r="E3" t="inlineStr"><is><t>300,5</t></is></c>'
               '<c r="F3" t="b"><v>1</v></c><c r="O3" t="inlineStr"><is><t>ВЛ 10кВ</t></is></c></row>'
               '</sheetData></worksheet>' % ns)
PY
cp "$root"/tests/excel/fixtures/*.xls "$corpus/xls/"
for f in "$build"/glld.cat "$build"/hdg7.cat "$build"/ksr.cfg; do [ -f "$f" ] && cp "$f" "$corpus/cat/"; done
cp "$root/../shared/examples/net1/glld.cat" "$corpus/cat/example-glld.cat" 2>/dev/null || true
for f in "$build"/*.xlsx; do [ -f "$f" ] && cp "$f" "$corpus/xlsx/"; done
# Weather files: the demo's three days, and a few rows in English with every column.
for f in "$build"/demo/*.csv; do [ -f "$f" ] && cp "$f" "$corpus/weather/"; done
printf 'time,air_temperature,wind_speed,wind_direction,sky,current\n2026-07-15 14:00,21.5,2,270,0,450\n"2026-07-15T15:30","20,5",1.5,0,,460\n' \
  >"$corpus/weather/english.csv"
cp "$corpus/book/mini.xlsx" "$corpus/weather/"
targets=8
part=$(( secs / targets > 0 ? secs / targets : 1 ))
failed=0
run() {  # name, max input length, corpus, further options
  local log="$build/fuzz/$1.log"
  if "$build/fuzz/$1" -max_total_time="$part" -max_len="$2" -rss_limit_mb=4096 "${@:4}" "$3" >"$log" 2>&1; then
    echo "fuzz $1: $(grep -Eo 'Done [0-9]+ runs' "$log" | tail -n1)"
  else
    echo "fuzz $1 FAILED:"; tail -n 40 "$log"; failed=$((failed + 1))
  fi
}
run fuzz_line_file 20000 "$corpus/line"
run fuzz_catalogs 8000 "$corpus/cat"
run fuzz_convert 20000 "$corpus/old"
run fuzz_workbook 20000 "$corpus/book"
# The .xls reader's child: a crash or a sanitizer's report there is a refused workbook, so
# the run fails only on a fault of the program itself.
run fuzz_xls 20000 "$corpus/xls"
run fuzz_xlsx_edit 16000 "$corpus/xlsx"
# A line of two spans is 7,247 bytes; an input gets 30 s (a sound one takes well under 2 s).
run fuzz_calc 8000 "$corpus/calc" -timeout=30
run fuzz_weather 8000 "$corpus/weather"
echo "fuzz: $((targets - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
