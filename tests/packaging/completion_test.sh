#!/usr/bin/env bash
# The bash completion of ksr offers what the program's help says: commands, the options of
# the command typed, the values of an option, and the files an argument wants.
set -u
completion=${1:?completion script}; ksr=${2:?ksr}
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/bin" "$tmp/files/sub"
ln -s "$(realpath "$ksr")" "$tmp/bin/ksr"
touch "$tmp/files/a.ksr" "$tmp/files/B.KSR" "$tmp/files/ВЛ 110.ksr" "$tmp/files/c.txt" "$tmp/files/glld.cat" \
  "$tmp/files/w.xlsx" "$tmp/files/old.XLS" "$tmp/files/w.csv"
export PATH="$tmp/bin:$PATH"
cd "$tmp/files" || exit 2
# shellcheck source=/dev/null
source "$completion"
fail=0

# complete "LINE" WANTED UNWANTED: the words of LINE (the last one is completed, "" for a new
# word); each of WANTED must be offered, none of UNWANTED (both space-separated, "_" for a blank).
complete_line() {
  local line=$1 wanted=$2 unwanted=$3 w
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  _ksr
  local got=" ${COMPREPLY[*]} "
  for w in $wanted; do
    [[ $got == *" ${w//_/ } "* ]] || { echo "FAIL: '$line' does not offer $w; got:$got"; fail=1; }
  done
  for w in $unwanted; do
    [[ $got == *" ${w//_/ } "* ]] && { echo "FAIL: '$line' offers $w; got:$got"; fail=1; }
  done
}

complete_line "ksr " "dump check span-report line-report curves temp-report series sweep import export --help" "--line"
complete_line "ksr line-r" "line-report" "span-report"
complete_line "ksr line-report a.ksr --" "--line --data --pue --method --json --save --jobs" "--into --span --min"
complete_line "ksr line-report a.ksr --line 1 --" "--jobs" "--line"
complete_line "ksr line-report a.ksr --pue " "6 7" "one"
complete_line "ksr span-report a.ksr --method " "one two" "6"
complete_line "ksr convert-folder x --flavour " "1.9.2 1.9.3" ""
complete_line "ksr import w.xlsx --o" "--one" "--two --into"
complete_line "ksr export a.ksr --" "--line --min --all --out --source-conditions --jobs" "--save"
complete_line "ksr check " "a.ksr B.KSR ВЛ_110.ksr sub" "c.txt glld.cat w.xlsx"
complete_line "ksr convert-catalogue " "glld.cat sub" "a.ksr"
complete_line "ksr convert-folder " "sub" "a.ksr c.txt"
complete_line "ksr import " "w.xlsx old.XLS sub" "a.ksr"
complete_line "ksr import w.xlsx --into " "a.ksr" "w.xlsx"
complete_line "ksr check a.ksr --data " "sub" "a.ksr"
complete_line "ksr temp-report a.ksr --all --out " "c.txt a.ksr" ""
complete_line "ksr rating a.ksr --weather " "w.csv w.xlsx old.XLS sub" "a.ksr c.txt"
complete_line "ksr rating a.ksr --line 1 --" "--weather --out --json --from --to --all" "--save"
complete_line "ksr frobnicate " "" "a.ksr"

[ "$fail" -eq 0 ] && echo "completion: every case offers what the help says"
exit "$fail"
