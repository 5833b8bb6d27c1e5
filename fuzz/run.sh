#!/usr/bin/env bash
# Runs each fuzz target for a short time, seeded with real files.
#   fuzz/run.sh BUILD_DIR SECONDS
set -euo pipefail
build=${1:?build folder}; secs=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=$(mktemp -d); trap 'rm -rf "$corpus"' EXIT
mkdir -p "$corpus/line" "$corpus/cat" "$corpus/xlsx"
# Small seeds: the fuzzer mutates faster on short inputs than on a whole network.
python3 - "$corpus/line" <<'PY'
import struct, sys, os
out = sys.argv[1]
span = bytearray(1561); struct.pack_into("<i", span, 113, 1)
line = bytearray(77); struct.pack_into("<i", line, 73, 1)
tail = bytearray(4044)
open(os.path.join(out, "one.ksr"), "wb").write(struct.pack("<i", 1) + line + span + tail)
open(os.path.join(out, "empty.ksr"), "wb").write(struct.pack("<i", 0))
PY
for f in "$build"/glld.cat "$build"/hdg7.cat "$build"/ksr.cfg; do [ -f "$f" ] && cp "$f" "$corpus/cat/"; done
cp "$root/../shared/examples/net1/glld.cat" "$corpus/cat/example-glld.cat" 2>/dev/null || true
for f in "$build"/*.xlsx; do [ -f "$f" ] && cp "$f" "$corpus/xlsx/"; done
half=$(( secs / 3 > 0 ? secs / 3 : 1 ))
failed=0
run() {  # name, max input length, corpus
  local log="$build/fuzz/$1.log"
  if "$build/fuzz/$1" -max_total_time="$half" -max_len="$2" -rss_limit_mb=4096 "$3" >"$log" 2>&1; then
    echo "fuzz $1: $(grep -Eo 'Done [0-9]+ runs' "$log" | tail -n1)"
  else
    echo "fuzz $1 FAILED:"; tail -n 40 "$log"; failed=$((failed + 1))
  fi
}
run fuzz_line_file 20000 "$corpus/line"
run fuzz_catalogs 8000 "$corpus/cat"
run fuzz_workbook 16000 "$corpus/xlsx"
echo "fuzz: $((3 - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
