#!/usr/bin/env bash
# Runs each fuzz target for a short time, seeded with real files.
#   fuzz/run.sh BUILD_DIR SECONDS
set -euo pipefail
build=${1:?build folder}; secs=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=$(mktemp -d); trap 'rm -rf "$corpus"' EXIT
mkdir -p "$corpus/line" "$corpus/cat" "$corpus/old"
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
for f in "$build"/glld.cat "$build"/hdg7.cat "$build"/ksr.cfg; do [ -f "$f" ] && cp "$f" "$corpus/cat/"; done
cp "$root/../shared/examples/net1/glld.cat" "$corpus/cat/example-glld.cat" 2>/dev/null || true
each=$(( secs / 3 > 0 ? secs / 3 : 1 ))
failed=0
run() {  # name, max input length, corpus
  local log="$build/fuzz/$1.log"
  if "$build/fuzz/$1" -max_total_time="$each" -max_len="$2" -rss_limit_mb=4096 "$3" >"$log" 2>&1; then
    echo "fuzz $1: $(grep -Eo 'Done [0-9]+ runs' "$log" | tail -n1)"
  else
    echo "fuzz $1 FAILED:"; tail -n 40 "$log"; failed=$((failed + 1))
  fi
}
run fuzz_line_file 20000 "$corpus/line"
run fuzz_catalogs 8000 "$corpus/cat"
run fuzz_convert 20000 "$corpus/old"
echo "fuzz: $((3 - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
