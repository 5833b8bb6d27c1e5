#!/usr/bin/env bash
# "--pdf" of the report commands on the demo network: the document holds what the command
# prints, the line table lies across the page, the target is refused where every written
# target is, and a command that stops writes no document. No display is needed, whatever
# QT_QPA_PLATFORM says.
set -u
ksr=${1:?ksr}; build=${2:?build folder}
demo="$build/demo/ВЛ 110 кВ Северная - Заречная.ksr"
# Skipped (77) where poppler-utils, which scripts/setup.sh installs, is missing.
for tool in pdftotext pdfinfo; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool (Debian's poppler-utils) is not installed"; exit 77; }
done
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$demo" demo.ksr
fail=0
bad() { echo "FAIL: $*"; fail=1; }
run() { "$ksr" "$1" demo.ksr --data "$build" "${@:2}"; }

# Every line the command printed is in the document, in order (pdftotext -raw gives one blank
# for a run of blanks).
holds() {  # pdf, printed text
  local squeeze='s/  */ /g; s/^ //; s/ $//; /^$/d'
  pdftotext -raw "$1" - | tr -d '\f' | sed "$squeeze" >got.txt
  sed "$squeeze" "$2" >want.txt
  awk 'BEGIN { i = 0; n = 0 } NR == FNR { want[n++] = $0; next } i < n && $0 == want[i] { i++ }
       END { exit i == n ? 0 : 1 }' \
    want.txt got.txt || bad "$1 does not hold the lines of $2: $(diff want.txt got.txt | head -n 5)"
}
page() {  # pdf -> "W x H"
  pdfinfo "$1" | sed -n 's/^Page size: *\([0-9.]* x [0-9.]*\) pts.*/\1/p'
}
pages() { pdfinfo "$1" | sed -n 's/^Pages: *//p'; }

# Each report, its document and what it printed; Qt says nothing on stderr.
QT_QPA_PLATFORM=xcb DISPLAY= run span-report --line 1 --span 4 --pdf span.pdf >span.txt 2>err.txt \
  || bad "span-report --pdf: $(cat err.txt)"
[ -s err.txt ] && bad "span-report --pdf wrote to stderr: $(cat err.txt)"
holds span.pdf span.txt
[ "$(page span.pdf)" = "595 x 842" ] || bad "the span report is not upright A4: $(page span.pdf)"
grep -q "РАБОТАТЬ ПРИ ЗАДАННЫХ УСЛОВИЯХ" span.txt || bad "span-report printed no verdict"

run line-report --line 1 --pdf line.pdf --curves >line.txt 2>err.txt || bad "line-report --pdf: $(cat err.txt)"
holds line.pdf line.txt
[ "$(page line.pdf)" = "842 x 595" ] || bad "the line table is not across the page: $(page line.pdf)"
pdftotext -raw line.pdf - | grep -q "допустимые токи при tв от −20 до +45" || bad "line-report --curves has no currents plot"
run line-report --line 1 --pdf short.pdf >/dev/null 2>&1 || bad "line-report --pdf without --curves"
[ "$(pages short.pdf)" -lt "$(pages line.pdf)" ] || bad "the currents plot added no page"

run temp-report --all --out ksrras.txt --pdf temp.pdf >temp.txt 2>err.txt || bad "temp-report --pdf: $(cat err.txt)"
holds temp.pdf temp.txt
run series --line 1 --span 1 --nt 3 --dt 10 --nv 2 --dv 2 --ni 3 --di 100 --out series.txt --pdf series.pdf \
  >series.out 2>err.txt || bad "series --pdf: $(cat err.txt)"
holds series.pdf series.out
pdftotext -raw series.pdf - | grep -q "Сетка серии: tв: 3 от" || bad "the series document does not name its grid"
run sweep --line 1 --span 2 --out sweep.txt --pdf sweep.pdf >sweep.out 2>err.txt || bad "sweep --pdf: $(cat err.txt)"
holds sweep.pdf sweep.out

# Refused before anything is computed, nothing written: the line file, the report file of the
# same command, a folder; --curves belongs to --pdf.
cp demo.ksr before.ksr
before=$(ls)
run span-report --line 1 --span 4 --pdf demo.ksr >/dev/null 2>err.txt
[ $? -eq 2 ] || bad "--pdf over the line file was not refused"
cmp -s demo.ksr before.ksr || bad "--pdf changed the line file"
run temp-report --line 1 --out same.txt --pdf same.txt >/dev/null 2>&1 && bad "--pdf onto --out was not refused"
[ -e same.txt ] && bad "a refused temp-report wrote its file"
mkdir folder.pdf
run span-report --line 1 --span 4 --pdf folder.pdf >/dev/null 2>&1 && bad "--pdf onto a folder was not refused"
run line-report --line 1 --curves >/dev/null 2>&1 && bad "--curves without --pdf was taken"
# A folder that cannot take the document is found before the report file is written: the
# file of the same command stays as it was, or is not made.
echo old >kept.txt
run temp-report --line 1 --out kept.txt --pdf missing/temp.pdf >/dev/null 2>&1 && bad "--pdf into a missing folder was taken"
[ "$(cat kept.txt)" = old ] || bad "a temp-report whose document failed changed its report file"
run series --line 1 --span 1 --nt 2 --dt 10 --nv 1 --dv 2 --ni 1 --di 100 --out new.txt --pdf missing/s.pdf \
  >/dev/null 2>&1 && bad "series --pdf into a missing folder was taken"
[ -e new.txt ] && bad "a series whose document failed wrote its table"
rm kept.txt
# A command that stops: no document.
run span-report --line 1 --span 4 --method two --pdf stopped.pdf >/dev/null 2>&1 && bad "span-report --method two did not stop"
[ -e stopped.pdf ] && bad "a stopped command wrote its document"
rmdir folder.pdf
[ "$(ls)" = "$before" ] || bad "files were left behind: $(diff <(echo "$before") <(ls))"

[ "$fail" -eq 0 ] && echo "pdf: span, line, temperature, series and sweep documents hold their reports"
exit "$fail"
