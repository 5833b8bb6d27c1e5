#!/usr/bin/env bash
# Runs the batch tool as a user would and checks its output and exit codes.
set -u
ksr=${1:?ksr}; data=${2:?data folder}; examples=${3:-}
demo="$data/demo/ВЛ 110 кВ Северная - Заречная.ksr"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
ok() { pass=$((pass+1)); }
bad() { echo "FAIL: $*"; fail=$((fail+1)); }

# expect CODE NAME -- ARGS: exit code; stderr is kept in $tmp/err, stdout in $tmp/out
expect() {
  local code=$1 name=$2; shift 3
  "$ksr" "$@" >"$tmp/out" 2>"$tmp/err"; local got=$?
  if [ "$got" -eq "$code" ]; then ok; else bad "$name: exit $got, expected $code; stderr: $(cat "$tmp/err")"; fi
}
one_line_stderr() {
  local n; n=$(grep -c . "$tmp/err")
  if [ "$n" -eq 1 ]; then ok; else bad "$1: stderr has $n lines: $(cat "$tmp/err")"; fi
}

expect 0 "check demo" -- check "$demo" --data "$data"
grep -q "1 lines, 12 spans, no problems" "$tmp/out" && ok || bad "check demo output: $(cat "$tmp/out")"

expect 0 "dump demo" -- dump "$demo"
python3 - "$tmp/out" <<'PY' && ok || bad "dump demo is not the expected JSON"
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
l = d["Lines"][0]
assert d["LineCount"] == 1 and l["SpanCount"] == 12 and len(l["Spans"]) == 12
assert l["NameFrom"] == "ПС Северная" and l["UIndex"] == 4
s = l["Spans"][0]
assert s["Mpr"] == 1 and s["Pr"]["Mark"] == "АС" and s["Pr"]["SAlNom"] == 150
assert s["Fi"] == 55.8 and len(s["Zam"]) == 10 and len(s["AprNop"]) == 21
assert l["Switch1"]["KOType"] == 0 and len(l["Switch1"]["DDTN"]) == 13
PY

# Damaged input: exit 2 and one line on stderr.
head -c 3000 "$demo" >"$tmp/cut.ksr"
expect 2 "truncated file" -- check "$tmp/cut.ksr"
one_line_stderr "truncated file"
grep -q "cut.ksr" "$tmp/err" && ok || bad "truncated file message names the file: $(cat "$tmp/err")"
expect 2 "truncated dump" -- dump "$tmp/cut.ksr"
expect 2 "missing file" -- dump "$tmp/none.ksr"
one_line_stderr "missing file"
printf '\xff\xff\xff\xff' >"$tmp/neg.ksr"
expect 2 "negative count" -- check "$tmp/neg.ksr"
grep -q "LineCount -1 is outside 0..1000" "$tmp/err" && ok || bad "negative count message: $(cat "$tmp/err")"
expect 2 "unknown command" -- frobnicate "$demo"
expect 2 "unknown option" -- dump "$demo" --fast
expect 2 "no file" -- check
expect 2 "--data without a folder" -- check "$demo" --data

# A readable file with values the program cannot use: listed, exit 1.
python3 - "$demo" "$tmp/odd.ksr" <<'PY'
import sys, struct
b = bytearray(open(sys.argv[1], "rb").read())
span1 = 4 + 77
struct.pack_into("<i", b, span1 + 113, 0)      # Mpr
struct.pack_into("<i", b, span1 + 220, 9)      # RegG
struct.pack_into("<f", b, span1 + 808, float("nan"))  # Lpr
open(sys.argv[2], "wb").write(b)
PY
expect 1 "check odd values" -- check "$tmp/odd.ksr" --data "$data"
for s in "line 1, span 1: Mpr 0 is outside 1..20" "RegG 9 is outside 1..7" "line 1, span 1: Lpr is not a finite number"; do
  grep -qF "$s" "$tmp/out" && ok || bad "odd values: missing '$s' in: $(cat "$tmp/out")"
done

# Calculating commands on the demo network.
cd "$tmp"
expect 0 "span report" -- span-report "$demo" --line 1 --span 4 --data "$data"
grep -q "РАБОТАТЬ ПРИ ЗАДАННЫХ УСЛОВИЯХ" "$tmp/out" && ok || bad "span report verdict: $(cat "$tmp/out")"
expect 0 "span report json" -- span-report "$demo" --line 1 --span 4 --data "$data" --json
python3 -c "import json,sys; d=json.load(open(sys.argv[1])); assert d['sections'][0]['obstacle']==1 and 'verdict' in d and d['lines']" "$tmp/out" && ok || bad "span report json"
cp "$demo" "$tmp/demo.ksr"
expect 0 "line report" -- line-report "$tmp/demo.ksr" --line 1 --data "$data" --jobs 2
grep -q "Допустимый ток по габариту, А" "$tmp/out" && ok || bad "line report totals"
cmp -s "$demo" "$tmp/demo.ksr" && ok || bad "line report without --save changed the file"
expect 0 "line report saved" -- line-report "$tmp/demo.ksr" --line 1 --data "$data" --save
cmp -s "$demo" "$tmp/demo.ksr" && bad "--save left the file as it was" || ok
expect 0 "temp report" -- temp-report "$demo" --line 1 --data "$data" --out "$tmp/t.txt"
[ -s "$tmp/t.txt" ] && grep -q "Доп. темп.провода" "$tmp/out" && ok || bad "temp report file"
expect 2 "span out of range" -- span-report "$demo" --line 1 --span 13 --data "$data"
one_line_stderr "span out of range"
expect 2 "line out of range" -- line-report "$demo" --line 2 --data "$data"
expect 2 "bad method" -- span-report "$demo" --line 1 --span 1 --method three --data "$data"
expect 2 "bad pue" -- span-report "$demo" --line 1 --span 1 --pue 8 --data "$data"
expect 2 "temp report without line" -- temp-report "$demo" --data "$data"
expect 2 "series without counts" -- series "$demo" --line 1 --span 1 --data "$data"
expect 2 "missing data folder" -- span-report "$demo" --line 1 --span 1 --data "$tmp/nowhere"
one_line_stderr "missing data folder"
cd - >/dev/null

if [ -n "$examples" ] && [ -f "$examples/net1/network.ksr" ]; then
  expect 0 "check example network" -- check "$examples/net1/network.ksr" --data "$examples/net1"
fi

echo "cli: $pass passed, $fail failed"
[ "$fail" -eq 0 ]
