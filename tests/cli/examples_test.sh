#!/usr/bin/env bash
# Runs the batch tool on the example networks and compares every output byte for byte with
# what an independent implementation printed for them.
set -u
ksr=${1:?ksr}; ex=${2:?examples folder}
if [ ! -d "$ex/net1" ]; then echo "examples: no example networks beside the project"; exit 0; fi
pass=0; fail=0
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
same() {  # name, expected file, actual file
  if cmp -s "$2" "$3"; then pass=$((pass+1)); else fail=$((fail+1)); echo "DIFF $1"; diff "$3" "$2" | head -n 6; fi
}
for net in net1 net2; do
  d=$ex/$net; e=$d/expected
  cd "$work"
  for f in "$e"/span-report-L*-S*.txt; do
    b=$(basename "$f" .txt); l=${b#span-report-L}; s=${l#*-S}; l=${l%-S*}
    "$ksr" span-report "$d/network.ksr" --line "$l" --span "$s" --data "$d" >out.txt 2>err.txt
    same "$net $b" "$f" out.txt
  done
  for f in "$e"/line-report-L*.txt; do
    b=$(basename "$f" .txt); l=${b#line-report-L}
    "$ksr" line-report "$d/network.ksr" --line "$l" --data "$d" >out.txt 2>err.txt
    same "$net $b" "$f" out.txt
    "$ksr" line-report "$d/network.ksr" --line "$l" --data "$d" --jobs 1 >one.txt 2>err.txt
    same "$net $b one thread" "$f" one.txt
  done
  "$ksr" temp-report "$d/network.ksr" --all --data "$d" >out.txt 2>err.txt
  same "$net temp-report" "$e/temp-report-all.txt" out.txt
  "$ksr" series "$d/network.ksr" --line 1 --span 1 --data "$d" --nt 3 --dt 10 --nv 2 --dv 2 --ni 3 --di 100 >out.txt 2>err.txt
  same "$net series" "$e/series-L1-S1.txt" out.txt
  "$ksr" sweep "$d/network.ksr" --line 1 --span 2 --data "$d" >out.txt 2>err.txt
  same "$net sweep" "$e/sweep-L1-S2.txt" out.txt
  for f in "$e"/broken-L*-S2.stdout; do
    b=$(basename "$f" .stdout); l=${b#broken-L}; l=${l%-S2}
    "$ksr" span-report "$d/broken.ksr" --line "$l" --span 2 --data "$d" >out.txt 2>err.txt
    echo $? >code.txt
    same "$net $b stdout" "$f" out.txt
    same "$net $b exit" "$e/$b.exit" code.txt
    # The stopping message is the last line; the notes the tool adds before it are not in
    # the expected texts.
    tail -n 1 "$e/$b.stderr" >want.txt; grep -v '^note: ' err.txt | tail -n 1 >got.txt
    same "$net $b message" want.txt got.txt
  done
  # One line per calculation mend: every stream and the exit code as they were printed.
  for f in "$e"/mends-*-report-L*.stdout; do
    [ -e "$f" ] || continue
    b=$(basename "$f" .stdout); x=${b#mends-}; kind=${x%%-L*}; l=${x#*-L}; s=""
    case "$l" in *-S*) s=${l#*-S}; l=${l%-S*};; esac
    if [ "$kind" = span-report ]; then
      "$ksr" span-report "$d/mends.ksr" --line "$l" --span "$s" --data "$d" >out.txt 2>err.txt
    else
      "$ksr" line-report "$d/mends.ksr" --line "$l" --data "$d" >out.txt 2>err.txt
    fi
    echo $? >code.txt
    same "$net $b stdout" "$f" out.txt
    same "$net $b stderr" "$e/$b.stderr" err.txt
    same "$net $b exit" "$e/$b.exit" code.txt
  done
  if [ -e "$e/mends-after-line-report-L4-save.ksr" ]; then
    cp "$d/mends.ksr" saved.ksr
    "$ksr" line-report saved.ksr --line 4 --data "$d" --save >out.txt 2>err.txt
    same "$net mends line 4 saved" "$e/mends-after-line-report-L4-save.ksr" saved.ksr
  fi
done
# A third network: spans whose searches meet states the state equation cannot give.
if [ -d "$ex/net3" ]; then
  d=$ex/net3; e=$d/expected
  for f in "$e"/span-report-L*-S*-method-*.stdout; do
    b=$(basename "$f" .stdout); x=${b#span-report-L}; l=${x%%-S*}; s=${x#*-S}; m=${s#*-method-}; s=${s%%-method-*}
    "$ksr" span-report "$d/network.ksr" --line "$l" --span "$s" --method "$m" --data "$d" >out.txt 2>err.txt
    echo $? >code.txt
    same "net3 $b stdout" "$f" out.txt
    same "net3 $b stderr" "$e/$b.stderr" err.txt
    same "net3 $b exit" "$e/$b.exit" code.txt
  done
fi
echo "examples: $pass passed, $fail failed"
[ "$fail" -eq 0 ]
