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

# The demo line over its three-day weather: a CSV row per step, the same as JSON, a summary
# on stderr; a bad weather cell stops it with nothing written.
weather="$data/demo/Погода 14-16.07.2026.csv"
expect 0 "rating" -- rating "$demo" --line 1 --weather "$weather" --data "$data" --out "$tmp/rating.csv"
[ "$(wc -l <"$tmp/rating.csv")" -eq 73 ] && ok || bad "rating: $(wc -l <"$tmp/rating.csv") CSV lines"
grep -q "^time,air_temperature,wind_speed,wind_direction,sky,current,max_permissible," "$tmp/rating.csv" && ok ||
  bad "rating CSV header: $(head -n 1 "$tmp/rating.csv")"
grep -q ": 72 steps, 20 over the limit, smallest permissible current 349 A at 2026-07-15 20:00" "$tmp/err" && ok ||
  bad "rating summary: $(cat "$tmp/err")"
expect 0 "rating json" -- rating "$demo" --line 1 --weather "$weather" --data "$data" --json --from "2026-07-16 00:00"
python3 - "$tmp/out" "$tmp/rating.csv" <<'PY' && ok || bad "rating JSON is not the CSV's steps"
import csv, json, sys
rows = json.load(open(sys.argv[1], encoding="utf-8"))
table = list(csv.DictReader(open(sys.argv[2], encoding="utf-8")))[48:]
assert len(rows) == 24 and rows[0]["time"] == "2026-07-16 00:00"
for j, c in zip(rows, table):
    assert j["time"] == c["time"] and j["limited_by"] == c["limited_by"]
    assert round(j["permissible"]) == int(c["permissible"]) and j["over_limit"] == (c["over_limit"] == "1")
    assert {"max_permissible", "long_term_permissible", "clearance_permissible", "conductor_temperature", "margin"} <= j.keys()
PY
printf 'время;температура;ветер;направление\n2026-07-15 14:00;21;тихо;90\n' >"$tmp/bad-weather.csv"
expect 2 "rating of a bad weather file" -- rating "$demo" --line 1 --weather "$tmp/bad-weather.csv" --data "$data" --out "$tmp/never.csv"
grep -q "Строка 2, столбец «ветер»: «тихо» — не число" "$tmp/err" && ok || bad "bad weather cell: $(cat "$tmp/err")"
[ ! -e "$tmp/never.csv" ] && ok || bad "a refused rating wrote its file"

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

# What the tool promises when its data are not what they should be.
corpus=$(cd "$(dirname "$0")/../../fuzz/corpus/calc" && pwd)
mkdir -p "$tmp/data"
for f in glld.cat hdg7.cat hdg6.cat "концевое оборудование.cat"; do cp "$data/$f" "$tmp/data/"; done
cp "$demo" "$tmp/net.ksr"
# A damaged catalogue the calculation needs: exit 2, one line naming it, nothing calculated.
printf 'damaged' >"$tmp/data/glld.cat"
expect 2 "damaged conductor catalogue" -- span-report "$tmp/net.ksr" --line 1 --span 4 --data "$tmp/data"
one_line_stderr "damaged conductor catalogue"
grep -q "glld.cat" "$tmp/err" && ok || bad "damaged catalogue not named: $(cat "$tmp/err")"
[ ! -s "$tmp/out" ] && ok || bad "a report was printed from a damaged catalogue"
expect 2 "check with a damaged conductor catalogue" -- check "$tmp/net.ksr" --data "$tmp/data"
one_line_stderr "check with a damaged conductor catalogue"
cp "$data/glld.cat" "$tmp/data/"
head -c 1000 "$data/hdg7.cat" >"$tmp/data/hdg7.cat"
expect 2 "damaged clearance tables" -- line-report "$tmp/net.ksr" --line 1 --data "$tmp/data"
one_line_stderr "damaged clearance tables"
grep -q "hdg7.cat" "$tmp/err" && ok || bad "damaged clearance tables not named: $(cat "$tmp/err")"
cp "$data/hdg7.cat" "$tmp/data/"
# A damaged ksr.cfg: a warning, the default used, the data folder left alone.
python3 - "$tmp/data/ksr.cfg" <<'PY'
import struct, sys
b = bytearray(812); b[256] = 8; b[257:265] = b"glld.cat"; struct.pack_into("<f", b, 808, 500.0)
open(sys.argv[1], "wb").write(b)
PY
expect 0 "damaged ksr.cfg" -- span-report "$tmp/net.ksr" --line 1 --span 4 --data "$tmp/data"
grep -q "ksr: warning: ksr.cfg: .*TDop = 500" "$tmp/err" && ok || bad "ksr.cfg warning: $(cat "$tmp/err")"
[ ! -e "$tmp/data/ksr.cfg.bad" ] && ok || bad "the batch tool wrote into the data folder"
rm "$tmp/data/ksr.cfg"
# Values no calculation can use: refused before it starts, the file left byte for byte.
python3 - "$demo" "$tmp/absurd.ksr" <<'PY'
import sys, struct
b = bytearray(open(sys.argv[1], "rb").read())
struct.pack_into("<f", b, 4 + 77 + 3 * 1561 + 876, 1e6)  # span 4: Iv
open(sys.argv[2], "wb").write(b)
PY
cp "$tmp/absurd.ksr" "$tmp/absurd.before"
expect 2 "absurd current" -- span-report "$tmp/absurd.ksr" --line 1 --span 4 --data "$tmp/data" --save
grep -q "(ВЛ 1, пролёт 4): ток линии Iv = 1e+06 А" "$tmp/err" && ok || bad "absurd current message: $(cat "$tmp/err")"
cmp -s "$tmp/absurd.ksr" "$tmp/absurd.before" && ok || bad "a refused --save changed the file"
expect 2 "absurd current, line" -- line-report "$tmp/absurd.ksr" --line 1 --data "$tmp/data" --save
cmp -s "$tmp/absurd.ksr" "$tmp/absurd.before" && ok || bad "a refused line --save changed the file"
expect 1 "check lists the absurd current" -- check "$tmp/absurd.ksr" --data "$tmp/data"
grep -q "ток линии Iv = 1e+06 А, допустимо 0 ≤ Iv ≤ 100000 А" "$tmp/out" && ok || bad "check: $(cat "$tmp/out")"
# Every refusing command lists every problem, not the ten a message box shows.
python3 - "$demo" "$tmp/absurd12.ksr" <<'PY'
import sys, struct
b = bytearray(open(sys.argv[1], "rb").read())
for k in range(12):
    struct.pack_into("<f", b, 4 + 77 + k * 1561 + 876, 1e6)  # every span's Iv
open(sys.argv[2], "wb").write(b)
PY
for cmd in "line-report --line 1" "full-calc --line 1" "export --line 1 --out $tmp/x.xlsx" \
  "temp-report --line 1 --out $tmp/t.txt" "series --line 1 --span 1 --nt 1 --dt 0 --nv 1 --dv 0 --ni 1 --di 0 --out $tmp/s.txt"; do
  # shellcheck disable=SC2086
  expect 2 "$cmd refuses" -- $cmd "$tmp/absurd12.ksr" --data "$tmp/data"
  n=$(grep -c "ток линии Iv = 1e+06 А" "$tmp/err")
  case "$cmd" in series*) want=1 ;; *) want=12 ;; esac
  [ "$n" -eq "$want" ] && ok || bad "$cmd lists $n problems, not $want: $(cat "$tmp/err")"
done
expect 2 "series leaving its range" -- series "$tmp/net.ksr" --line 1 --span 4 --nt 3 --dt 500 --nv 1 --dv 0 \
  --ni 1 --di 0 --data "$tmp/data" --out "$tmp/111.txt"
grep -q "Серия расчётов: температура воздуха" "$tmp/err" && ok || bad "series message: $(cat "$tmp/err")"
[ ! -e "$tmp/111.txt" ] && ok || bad "a refused series wrote its file"
# The inputs that once hung: every command ends, the value is refused by the one that reads it.
for f in "$corpus"/*-*.ksr; do
  refused=0
  for cmd in "line-report --line 1" "span-report --line 1 --span 1 --menu" "temp-report --line 1 --out $tmp/t.txt"; do
    # shellcheck disable=SC2086
    timeout 60 "$ksr" $cmd "$f" --data "$tmp/data" >/dev/null 2>"$tmp/err"; got=$?
    [ "$got" -eq 0 ] || [ "$got" -eq 2 ] && ok || bad "$(basename "$f") $cmd: exit $got: $(cat "$tmp/err")"
    grep -q "Пролёт 12 - 13 (ВЛ 1, пролёт 1)" "$tmp/err" && refused=1
  done
  [ "$refused" -eq 1 ] && ok || bad "$(basename "$f"): no command refused its value"
done
# Only regular files are read, and at once.
mkfifo "$tmp/pipe.ksr"
timeout 10 "$ksr" check "$tmp/pipe.ksr" >/dev/null 2>"$tmp/err"; got=$?
[ "$got" -eq 2 ] && grep -q "FIFO" "$tmp/err" && ok || bad "FIFO: exit $got: $(cat "$tmp/err")"
# A save through a link replaces the file it points to and keeps the link.
mkdir -p "$tmp/real"; cp "$demo" "$tmp/real/net.ksr"; ln -s real/net.ksr "$tmp/link.ksr"
expect 0 "save through a link" -- line-report "$tmp/link.ksr" --line 1 --data "$tmp/data" --save
[ -L "$tmp/link.ksr" ] && ok || bad "the link was replaced by a file"
cmp -s "$demo" "$tmp/real/net.ksr" && bad "the file behind the link was not saved" || ok
# A command saving a line file waits for another one working on it (the folder's lock).
mkdir -p "$tmp/locked"; cp "$demo" "$tmp/locked/net.ksr"
# shellcheck disable=SC2016
flock "$tmp/locked" sh -c 'touch "$1/started"; sleep 1; touch "$1/released"' sh "$tmp" &
holder=$!
for _ in $(seq 200); do [ -e "$tmp/started" ] && break; sleep 0.05; done
[ -e "$tmp/started" ] && ok || bad "the lock holder did not start"
expect 0 "save waits for the lock" -- line-report "$tmp/locked/net.ksr" --line 1 --data "$tmp/data" --save
[ -e "$tmp/released" ] && ok || bad "the save did not wait for the lock holder"
wait "$holder"

# An output never replaces an input: refused before anything is computed, exit 2, one line
# naming both paths, every file as it was.
mkdir -p "$tmp/w" "$tmp/wdata"
for f in glld.cat hdg7.cat hdg6.cat "концевое оборудование.cat"; do cp "$data/$f" "$tmp/wdata/"; done
cp "$data/шаблон экспорта.xlsx" "$tmp/wdata/"
cp "$demo" "$tmp/w/net.ksr"; cp "$tmp/w/net.ksr" "$tmp/w/net.before"
ln -s net.ksr "$tmp/w/alias.ksr"
ln "$tmp/w/net.ksr" "$tmp/w/hard.ksr"
printf 'workbook' >"$tmp/w/book.xlsx"
cp "$data/demo/Погода 14-16.07.2026.csv" "$tmp/w/weather.csv"
sums() { (cd "$tmp" && find w wdata -type f -print0 | sort -z | xargs -0 md5sum); }
before=$(sums)
n=0
while IFS='|' read -r name target args; do
  n=$((n + 1))
  # shellcheck disable=SC2086
  eval "set -- $args"
  "$ksr" "$@" --data "$tmp/wdata" >"$tmp/o.txt" 2>"$tmp/err"; got=$?
  [ "$got" -eq 2 ] && ok || bad "output over input ($name): exit $got: $(cat "$tmp/err")"
  one_line_stderr "output over input ($name)"
  grep -qF "$target" "$tmp/err" && ok || bad "output over input ($name) does not name $target: $(cat "$tmp/err")"
  [ "$(sums)" = "$before" ] && ok || bad "output over input ($name) changed a file"
done <<EOF2
export over the line file|$tmp/w/net.ksr|export "$tmp/w/net.ksr" --line 1 --out "$tmp/w/net.ksr"
export through a link|$tmp/w/alias.ksr|export "$tmp/w/net.ksr" --line 1 --out "$tmp/w/alias.ksr"
export over a hard link|$tmp/w/hard.ksr|export "$tmp/w/net.ksr" --line 1 --out "$tmp/w/hard.ksr"
export over the template|шаблон экспорта.xlsx|export "$tmp/w/net.ksr" --line 1 --out "$tmp/wdata/шаблон экспорта.xlsx"
temp-report over the line file|$tmp/w/net.ksr|temp-report "$tmp/w/net.ksr" --line 1 --out "$tmp/w/net.ksr"
series over the line file|$tmp/w/net.ksr|series "$tmp/w/net.ksr" --line 1 --span 1 --nt 1 --dt 1 --nv 1 --dv 1 --ni 1 --di 1 --out "$tmp/w/net.ksr"
sweep over the conductor catalogue|glld.cat|sweep "$tmp/w/net.ksr" --line 1 --span 1 --out "$tmp/wdata/glld.cat"
temp-report over ksr.cfg not there yet|ksr.cfg|temp-report "$tmp/w/net.ksr" --line 1 --out "$tmp/wdata/ksr.cfg"
full-calc over the clearance tables|hdg6.cat|full-calc "$tmp/w/net.ksr" --line 1 --save "$tmp/wdata/hdg6.cat"
import into its own workbook|$tmp/w/book.xlsx|import "$tmp/w/book.xlsx" --one --into "$tmp/w/book.xlsx" --add-line --from А --to Б
import into a device|/dev/null|import "$tmp/w/book.xlsx" --one --into /dev/null --new-network --force
import into a folder|$tmp/w|import "$tmp/w/book.xlsx" --one --into "$tmp/w" --new-network --force
series into a folder|$tmp/w|series "$tmp/w/net.ksr" --line 1 --span 1 --nt 1 --dt 1 --nv 1 --dv 1 --ni 1 --di 1 --out "$tmp/w"
rating over its weather file|$tmp/w/weather.csv|rating "$tmp/w/net.ksr" --line 1 --weather "$tmp/w/weather.csv" --out "$tmp/w/weather.csv"
rating over the line file|$tmp/w/net.ksr|rating "$tmp/w/net.ksr" --line 1 --weather "$tmp/w/weather.csv" --out "$tmp/w/net.ksr"
EOF2
[ "$n" -eq 15 ] && ok || bad "output over input: $n cases ran"
[ ! -e /dev/null.ksr ] && [ ! -e "$tmp/w.ksr" ] && ok || bad "a derived name was written"

# Catalogues are checked on loading: an implausible number stops what depends on them, and
# check says which file and entry.
python3 - "$tmp/wdata/hdg7.cat" <<'PY'
import struct, sys
b = bytearray(open(sys.argv[1], "rb").read())
struct.pack_into("<f", b, (4 * 4 + 1) * 4, float("nan"))  # GabGround[4][1]
open(sys.argv[1], "wb").write(b)
PY
expect 2 "check with an implausible clearance" -- check "$tmp/w/net.ksr" --data "$tmp/wdata"
one_line_stderr "check with an implausible clearance"
grep -q "hdg7.cat.*GabGround\[4\]\[1\]" "$tmp/err" && ok || bad "implausible clearance not named: $(cat "$tmp/err")"
expect 2 "line report with an implausible clearance" -- line-report "$tmp/w/net.ksr" --line 1 --data "$tmp/wdata"
[ ! -s "$tmp/out" ] && ok || bad "a report was printed from implausible clearances"

if [ -n "$examples" ] && [ -f "$examples/net1/network.ksr" ]; then
  expect 0 "check example network" -- check "$examples/net1/network.ksr" --data "$examples/net1"
  # What changes the result without stopping is a note; what stops is the last line.
  ex=$examples/net1
  expect 0 "breaking force answered" -- span-report "$ex/broken.ksr" --line 5 --span 2 --data "$ex"
  grep -q "^note: Отсутствуют данные в справочнике .* — да$" "$tmp/err" && ok || bad "breaking-force note: $(cat "$tmp/err")"
  expect 0 "profile limit" -- line-report "$ex/broken.ksr" --line 8 --data "$ex"
  grep -q "^note: Количество препятствий и замеров профиля трассы не должно быть больше 9$" "$tmp/err" && ok ||
    bad "profile-limit note: $(cat "$tmp/err")"
  expect 2 "stopping message last" -- span-report "$ex/broken.ksr" --line 3 --span 2 --data "$ex"
  [ "$(tail -n 1 "$tmp/err")" = "не задан уровень моря в пролёте по замеру в середине пролёта" ] && ok ||
    bad "stopping message is not the last line: $(cat "$tmp/err")"
fi

echo "cli: $pass passed, $fail failed"
[ "$fail" -eq 0 ]
