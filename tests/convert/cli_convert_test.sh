#!/usr/bin/env bash
# ksr convert-folder and convert-catalogue as a user runs them: output lines and exit codes.
set -u
ksr=${1:?ksr}
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
ok() { pass=$((pass+1)); }
bad() { echo "FAIL: $*"; fail=$((fail+1)); }
expect() {  # CODE NAME -- ARGS
  local code=$1 name=$2; shift 3
  "$ksr" "$@" >"$tmp/out" 2>"$tmp/err"; local got=$?
  if [ "$got" -eq "$code" ]; then ok; else bad "$name: exit $got, expected $code; out: $(cat "$tmp/out") err: $(cat "$tmp/err")"; fi
}
has() { grep -qxF "$2" "$tmp/out" && ok || bad "$1: no line '$2' in: $(cat "$tmp/out")"; }

# release 1.9 files: i32 N, N records of 965965 bytes; only SpanCount (offset 73) and the
# first span's support number are set.
mk() {  # PATH SPANCOUNT...
  python3 - "$@" <<'PY'
import struct, sys
path, counts = sys.argv[1], [int(c) for c in sys.argv[2:]]
out = bytearray(struct.pack("<i", len(counts)))
for n in counts:
    rec = bytearray(965965)
    struct.pack_into("<i", rec, 73, n)
    rec[77:79] = b"\x017"
    out += rec
open(path, "wb").write(out)
PY
}

"$ksr" --help >"$tmp/out" 2>&1
grep -q "ksr convert-folder DIR \[--flavour 1.9.2|1.9.3\] \[--suffix-new\]" "$tmp/out" && ok || bad "usage lists convert-folder"
grep -q "ksr convert-catalogue FILE.cat" "$tmp/out" && ok || bad "usage lists convert-catalogue"

mkdir "$tmp/f"
mk "$tmp/f/a.ksr" 1
mk "$tmp/f/b.ksr" 2 3
cp "$tmp/f/a.ksr" "$tmp/a.orig"
expect 0 "convert with _new" -- convert-folder "$tmp/f" --suffix-new --flavour 1.9.2
has "convert with _new" "a.ksr: converted to a_new.ksr, 1 line"
has "convert with _new" "b.ksr: converted to b_new.ksr, 2 lines"
[ "$(wc -l <"$tmp/out")" -eq 2 ] && ok || bad "one line per file: $(cat "$tmp/out")"
cmp -s "$tmp/f/a.ksr" "$tmp/a.orig" && ok || bad "_new changed the source"
[ "$(stat -c %s "$tmp/f/a_new.ksr")" -eq $((4 + 4121 + 1561)) ] && ok || bad "a_new.ksr length"
expect 0 "converted file reads" -- dump "$tmp/f/b_new.ksr"
python3 -c "import json,sys; d=json.load(open(sys.argv[1])); assert d['LineCount']==2 and d['Lines'][0]['Spans'][0]['Nop1']=='7' and d['Lines'][1]['SpanCount']==3" "$tmp/out" && ok || bad "b_new.ksr contents"

expect 0 "convert in place" -- convert-folder "$tmp/f"
has "convert in place" "a.ksr: converted, 1 line"
grep -q "^a_new.ksr: skipped: 5686 bytes is not the length of a release 1.9 line file" "$tmp/out" && ok || bad "current file skipped: $(cat "$tmp/out")"
expect 0 "nothing left" -- convert-folder "$tmp/f"
[ "$(grep -c ': skipped: ' "$tmp/out")" -eq 4 ] && ok || bad "second run skips all: $(cat "$tmp/out")"

mkdir "$tmp/g"
mk "$tmp/g/bad.ksr" 1 256
mk "$tmp/g/good.ksr" 1
cp "$tmp/g/bad.ksr" "$tmp/bad.orig"
expect 2 "a failed file" -- convert-folder "$tmp/g"
grep -q "^bad.ksr: failed: line 2: offset 73: SpanCount 256 is outside 1..255" "$tmp/out" && ok || bad "failure line: $(cat "$tmp/out")"
has "a failed file" "good.ksr: converted, 1 line"
cmp -s "$tmp/g/bad.ksr" "$tmp/bad.orig" && ok || bad "failed file changed"
[ "$(ls -A "$tmp/g" | wc -l)" -eq 2 ] && ok || bad "temporary left: $(ls -A "$tmp/g")"

mkdir "$tmp/empty"
expect 0 "empty folder" -- convert-folder "$tmp/empty"
expect 2 "missing folder" -- convert-folder "$tmp/none"
[ "$(grep -c . "$tmp/err")" -eq 1 ] && ok || bad "missing folder: one line on stderr: $(cat "$tmp/err")"
expect 2 "bad flavour" -- convert-folder "$tmp/f" --flavour 1.9.4
grep -q -- "--flavour must be 1.9.2 or 1.9.3" "$tmp/err" && ok || bad "bad flavour message: $(cat "$tmp/err")"
expect 2 "no folder" -- convert-folder

# catalogue: two entries "М" and "АС", breaking forces only
python3 - "$tmp/glld.cat" <<'PY'
import struct, sys
def entry(mark):
    m = mark.encode("cp1251")
    return bytes([len(m)]) + m + b"\0" * (30 - len(m)) + struct.pack("<8f", 95, 16, 1.35, 0.51, 0.306, 0.004, 314, 125)
b = bytes([2]) + entry("М") + entry("АС") + struct.pack("<255f", *range(1, 256))
open(sys.argv[1], "wb").write(b)
PY
expect 0 "convert catalogue" -- convert-catalogue "$tmp/glld.cat"
has "convert catalogue" "$tmp/glld.cat: converted, 2 conductors"
[ "$(stat -c %s "$tmp/glld.cat")" -eq $((1 + 2 * 67 + 3 * 1020)) ] && ok || bad "catalogue length"
python3 - "$tmp/glld.cat" <<'PY' && ok || bad "catalogue contents"
import struct, sys
b = open(sys.argv[1], "rb").read()
assert struct.unpack_from("<f", b, 1 + 63)[0] == 80 and struct.unpack_from("<f", b, 1 + 67 + 63)[0] == 90
assert struct.unpack_from("<f", b, 1 + 134)[0] == 1 and struct.unpack_from("<f", b, 1 + 134 + 1020)[0] == 0
PY
cp "$tmp/glld.cat" "$tmp/cat.orig"
expect 0 "catalogue again" -- convert-catalogue "$tmp/glld.cat"
grep -q "glld.cat: skipped: 3195 bytes is not the length" "$tmp/out" && ok || bad "converted catalogue skipped: $(cat "$tmp/out")"
cmp -s "$tmp/glld.cat" "$tmp/cat.orig" && ok || bad "skipped catalogue changed"
expect 2 "missing catalogue" -- convert-catalogue "$tmp/none.cat"
grep -q "none.cat: failed: cannot open" "$tmp/out" && ok || bad "missing catalogue line: $(cat "$tmp/out")"

echo "cli convert: $pass passed, $fail failed"
[ "$fail" -eq 0 ]
