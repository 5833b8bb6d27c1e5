#!/usr/bin/env bash
# The manual pages: both ksr(1) pages carry the synopsis "ksr --help" prints and describe
# every command and option it names; every page formats without a warning from man.
set -u
ksr=${1:?ksr}; man_dir=${2:?folder of the made pages}
fail=0
bad() { echo "FAIL: $*"; fail=1; }

help=$("$ksr" --help) || { echo "FAIL: ksr --help"; exit 1; }
commands=$(sed -n 's/^  ksr \([a-z0-9-]*\).*/\1/p' <<<"$help")
options=$(grep -o -- '--[a-z0-9-]*' <<<"$help" | sort -u)
[ -n "$commands" ] && [ -n "$options" ] || bad "no commands or options read from ksr --help"

for page in ksr.en ksr.ru; do
  text=$(zcat "$man_dir/$page.1.gz") || { bad "$page.1.gz is not readable"; continue; }
  # The synopsis is the first .nf block; what is described comes after it.
  body=$(awk '!done && /^\.nf$/ { skip = 1 } !skip { print } skip && /^\.fi$/ { skip = 0; done = 1 }' <<<"$text")
  synopsis=$(awk '/^\.nf$/ { on = 1; next } on && /^\.fi$/ { exit } on' <<<"$text" | sed 's/\\-/-/g; s/\\e/\\/g')
  [ "$synopsis" = "$(sed '1d; s/^  //' <<<"$help")" ] || bad "$page: the synopsis is not what ksr --help prints"
  for c in $commands; do
    grep -qx "\.B ${c//-/\\\\-}" <<<"$body" || bad "$page: command $c is not described (add a .TP/.B $c paragraph)"
  done
  for o in $options; do
    grep -qF -- "${o//-/\\-}" <<<"$body" || bad "$page: option $o is not described"
  done
done

for page in "$man_dir"/*.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || bad "$(basename "$page"): $warnings"
done

[ "$fail" -eq 0 ] && echo "man pages: synopsis from ksr --help, $(wc -w <<<"$commands") commands and $(wc -w <<<"$options") options described"
exit "$fail"
