#!/usr/bin/env bash
# The parallel commands a user waits for, whole: wall time (best of 5) and peak resident
# memory on two cores, the wall time on one (taskset), and their ratio; before and after
# them, the same ratio of a loop that only computes, for what the cores give at the time.
# The networks are made from the demo line: one line of 2550 spans and 100 lines of 300 spans.
#   bench/commands.sh [BUILD_DIR]
set -euo pipefail
build=$(realpath "${1:-build}")
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
demo="$build/demo/ВЛ 110 кВ Северная - Заречная.ksr"
"$build/bench/ksr_make_network" "$demo" "$tmp/line.ksr" 1 2550
"$build/bench/ksr_make_network" "$demo" "$tmp/net.ksr" 100 300
# name, input, command arguments...: five runs on two cores and on one, taken in turn so
# that both see the same load; the best wall time of each (to the millisecond), their
# ratio, and the peak resident memory.
run() {
  python3 - "$@" <<'PY'
import os, subprocess, sys, time
name, size, argv = sys.argv[1], os.path.getsize(sys.argv[2]), sys.argv[3:]
def once(cpus):
    t = time.perf_counter()
    p = subprocess.Popen(["taskset", "-c", cpus] + argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    if status != 0: sys.exit(f"{name}: the command failed")
    return time.perf_counter() - t, usage.ru_maxrss
two, one, kb = 1e9, 1e9, 0
for _ in range(5):
    w, k = once("0,1"); two, kb = min(two, w), max(kb, k)
    one = min(one, once("0")[0])
print(f"{name:<34} {two:6.3f} s on two cores, {one:6.3f} s on one: {one / two:.2f} x; "
      f"peak {kb / 1024:.0f} MB = {kb * 1024 / size:.2f} x the file")
PY
}
# The cores' own scaling at the time: a floating-point loop split over two threads against
# one, timed as the commands are; on a shared virtual machine it varies from minute to minute.
probe() {
  python3 - "$build/bench/ksr_core_probe" <<'PY'
import os, subprocess, sys, time
def once(cpus, threads):
    t = time.perf_counter()
    subprocess.run(["taskset", "-c", cpus, sys.argv[1], threads], check=True)
    return time.perf_counter() - t
two, one = 1e9, 1e9
for _ in range(5):
    two = min(two, once("0,1", "2"))
    one = min(one, once("0", "1"))
print(f"{'cores: a floating-point loop':<34} {two:6.3f} s on two cores, {one:6.3f} s on one: {one / two:.2f} x")
PY
}
cd "$tmp"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
probe
# What every command pays first: the program started and ended (best of 20).
python3 -c "import subprocess, sys, time
def once():
    t = time.perf_counter(); subprocess.run([sys.argv[1], '--version'], stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - t
print(f'start-up (ksr --version)           {min(once() for _ in range(20)) * 1000:5.1f} ms')" "$build/ksr"
run "line-report, 2550 spans" line.ksr "$build/ksr" line-report line.ksr --line 1 --data "$build"
run "curves, 2550 spans" line.ksr "$build/ksr" curves line.ksr --line 1 --data "$build"
run "export, 2550 spans" line.ksr "$build/ksr" export line.ksr --line 1 --out "$tmp/line.xlsx" --data "$build"
run "temp-report --all, 100 x 300" net.ksr "$build/ksr" temp-report net.ksr --all --out "$tmp/ksrras.txt" --data "$build"
run "export --all, 100 x 300" net.ksr "$build/ksr" export net.ksr --all --out "$tmp/all.xlsx" --data "$build"
probe
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
