#!/usr/bin/env bash
# The whole command a user waits for: `ksr check` of a network of 100 lines × 640 spans
# (about 100 MB), with its wall time and peak resident memory (/usr/bin/time).
#   bench/network_read.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
"$build/bench/ksr_make_network" "$build/demo/ВЛ 110 кВ Северная - Заречная.ksr" "$tmp/net.ksr" 100 640
size=$(stat -c %s "$tmp/net.ksr")
cat "$tmp/net.ksr" >/dev/null  # from the page cache, as a file opened again
for run in 1 2 3; do
  /usr/bin/time -f "%e %M" -o "$tmp/time" "$build/ksr" check "$tmp/net.ksr" --data "$build" >/dev/null
  read -r wall kb <"$tmp/time"
  python3 -c "import sys; w,k,s=float(sys.argv[1]),int(sys.argv[2]),int(sys.argv[3]); \
print(f'ksr check, {s/1e6:.0f} MB: {w:.2f} s wall, peak resident {k/1024:.0f} MB = {k*1024/s:.2f} x the file')" \
    "$wall" "$kb" "$size"
done
