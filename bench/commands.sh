#!/usr/bin/env bash
# The parallel commands a user waits for, whole: wall time (best of 3) and peak resident
# memory on two cores, the wall time on one (taskset), and their ratio. The networks are
# made from the demo line: one line of 2550 spans and 100 lines of 300 spans.
#   bench/commands.sh [BUILD_DIR]
set -euo pipefail
build=$(realpath "${1:-build}")
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
demo="$build/demo/ВЛ 110 кВ Северная - Заречная.ksr"
"$build/bench/ksr_make_network" "$demo" "$tmp/line.ksr" 1 2550
"$build/bench/ksr_make_network" "$demo" "$tmp/net.ksr" 100 300
best() {  # cpus, command...: best wall of 3 and the peak resident KB of the last
  local cpus=$1 w=999 k=0; shift
  for run in 1 2 3; do
    taskset -c "$cpus" /usr/bin/time -f "%e %M" -o "$tmp/time" "$@" >/dev/null 2>&1
    read -r wall kb <"$tmp/time"
    w=$(python3 -c "print(min($w, $wall))"); k=$kb
  done
  echo "$w $k"
}
run() {  # name, input, command arguments...
  local name=$1 input=$2; shift 2
  read -r two kb < <(best 0,1 "$build/ksr" "$@" --data "$build")
  read -r one _ < <(best 0 "$build/ksr" "$@" --data "$build")
  python3 -c "import sys; two,one,kb,size=float(sys.argv[1]),float(sys.argv[2]),int(sys.argv[3]),int(sys.argv[4]); \
print(f'{sys.argv[5]:<34} {two:5.2f} s on two cores, {one:5.2f} s on one: {one/two:.2f} x; peak {kb/1024:.0f} MB = {kb*1024/size:.2f} x the file')" \
    "$two" "$one" "$kb" "$(stat -c %s "$input")" "$name"
}
cd "$tmp"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
# What every command pays first: the program started and ended (best of 20).
python3 -c "import subprocess, sys, time
def once():
    t = time.perf_counter(); subprocess.run([sys.argv[1], '--version'], stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - t
print(f'start-up (ksr --version)           {min(once() for _ in range(20)) * 1000:5.1f} ms')" "$build/ksr"
run "line-report, 2550 spans" line.ksr line-report line.ksr --line 1
run "curves, 2550 spans" line.ksr curves line.ksr --line 1
run "export, 2550 spans" line.ksr export line.ksr --line 1 --out "$tmp/line.xlsx"
run "temp-report --all, 100 x 300" net.ksr temp-report net.ksr --all --out "$tmp/ksrras.txt"
run "export --all, 100 x 300" net.ksr export net.ksr --all --out "$tmp/all.xlsx"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
