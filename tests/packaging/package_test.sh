#!/usr/bin/env bash
# Builds the Debian package from this build, unpacks it into a scratch root and runs the
# programs from there as a user would, each with a fresh home: the batch tool on the
# installed demo network, the window program without a display until it has opened its
# line file. Nothing may be written under the scratch /usr. The package, its desktop
# entries and its line file type must pass lintian, desktop-file-validate and
# update-mime-database.
set -u
src=${1:?source folder}; build=${2:?build folder}
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }
demo_name="ВЛ 110 кВ Северная - Заречная.ksr"

deb=$(bash "$src/scripts/package.sh" "$build") || { echo "FAIL: scripts/package.sh $build"; exit 1; }
[[ $(basename "$deb") =~ ^ksr_[0-9.]+_amd64\.deb$ ]] || bad "package name $(basename "$deb")"
root=$tmp/root
dpkg -x "$deb" "$root" || { echo "FAIL: dpkg -x $deb"; exit 1; }
share=$root/usr/share

for f in bin/ksrcalc bin/ksr bin/ksrconv lib/ksr/ksr-pdf share/ksr/glld.cat share/ksr/hdg7.cat share/ksr/hdg6.cat \
  "share/ksr/концевое оборудование.cat" "share/ksr/шаблон экспорта.xlsx" "share/ksr/шаблон экспорта2.xlsx" \
  "share/ksr/шаблон экспорта3.xlsx" share/ksr/ksr.cfg share/ksr/LODL.txt "share/ksr/demo/$demo_name" share/ksr/help/index.html \
  share/applications/ksrcalc.desktop share/applications/ksrconv.desktop share/mime/packages/ksr.xml \
  share/icons/hicolor/scalable/apps/ksr.svg share/icons/hicolor/48x48/apps/ksr.png \
  share/icons/hicolor/scalable/mimetypes/application-x-ksr.svg share/icons/hicolor/48x48/mimetypes/application-x-ksr.png \
  share/man/man1/ksr.1.gz share/man/ru/man1/ksr.1.gz share/man/man1/ksrcalc.1.gz share/man/man1/ksrconv.1.gz \
  share/bash-completion/completions/ksr share/doc/ksr/copyright share/doc/ksr/changelog.gz; do
  [ -e "$root/usr/$f" ] || bad "the package lacks /usr/$f"
done
depends=$(dpkg-deb -f "$deb" Depends)
# The workbook readers (pugixml, freexl) are linked in from their archives.
for lib in libc6 libstdc++6 libqt6widgets6 libqt6svg6 libqcustomplot2.1-qt6 libzip4 libxlsxwriter4; do
  [[ $depends == *"$lib "* || $depends == *"$lib,"* || $depends == *"$lib" ]] || bad "Depends lacks $lib: $depends"
done

# Everything under /usr as unpacked: name, size, mode, time. It must not change below.
usr_state() { (cd "$root/usr" && find . -printf '%p %s %m %T@\n' | LC_ALL=C sort); }
usr_state >"$tmp/usr.before"

# The batch tool: its data folder is the user's, seeded from share/ksr; its report is the one
# the build's tool makes from the same reference files.
export HOME=$tmp/home1
unset XDG_DATA_HOME
mkdir -p "$HOME"
"$root/usr/bin/ksr" line-report "$share/ksr/demo/$demo_name" --line 1 >"$tmp/installed.txt" 2>"$tmp/err" ||
  bad "installed ksr line-report: $(cat "$tmp/err")"
"$build/ksr" line-report "$share/ksr/demo/$demo_name" --line 1 --data "$share/ksr" >"$tmp/built.txt" 2>/dev/null
cmp -s "$tmp/installed.txt" "$tmp/built.txt" || bad "installed ksr line-report differs from the build's"
grep -q . "$tmp/installed.txt" || bad "installed ksr line-report printed nothing"
for f in glld.cat hdg7.cat hdg6.cat "концевое оборудование.cat" ksr.cfg LODL.txt "demo/$demo_name"; do
  [ -f "$HOME/.local/share/ksr/$f" ] || bad "ksr did not seed ~/.local/share/ksr/$f"
done
# --pdf goes to the helper in lib/ksr, which finds the same data.
"$root/usr/bin/ksr" span-report "$share/ksr/demo/$demo_name" --line 1 --span 1 --pdf "$tmp/span.pdf" \
  >"$tmp/installed.txt" 2>"$tmp/err" || bad "installed ksr span-report --pdf: $(cat "$tmp/err")"
[ -s "$tmp/span.pdf" ] || bad "installed ksr span-report --pdf wrote no document"

# The window program, offscreen with a fresh home: it seeds the user's folder, opens the demo
# network there and says which file it opened (KSR_QUIT_AFTER_START), then ends.
export HOME=$tmp/home2
mkdir -p "$HOME"
user=$HOME/.local/share/ksr
QT_QPA_PLATFORM=offscreen KSR_QUIT_AFTER_START=1 timeout 120 "$root/usr/bin/ksrcalc" >"$tmp/opened" 2>"$tmp/err"
rc=$?
[ "$rc" -eq 0 ] || bad "ksrcalc ended with $rc: $(cat "$tmp/err")"
[ "$(cat "$tmp/opened")" = "$user/demo/$demo_name" ] || bad "ksrcalc opened '$(cat "$tmp/opened")', not the user's demo"
[ "$(stat -c %s "$user/ksr.cfg" 2>/dev/null)" = 812 ] || bad "no ksr.cfg of 812 bytes in $user"
for f in glld.cat hdg7.cat hdg6.cat "концевое оборудование.cat" LODL.txt; do
  [ -f "$user/$f" ] || bad "ksrcalc did not seed $user/$f"
done

usr_state >"$tmp/usr.after"
diff "$tmp/usr.before" "$tmp/usr.after" >"$tmp/usr.diff" || bad "written under the scratch /usr: $(head -5 "$tmp/usr.diff")"

# Desktop integration as the desktop's own tools see it.
desktop-file-validate "$share"/applications/*.desktop || bad "desktop-file-validate"
mkdir -p "$tmp/mime/packages"
cp "$share/mime/packages/ksr.xml" "$tmp/mime/packages/"
if ! out=$(XDG_DATA_DIRS=$tmp update-mime-database "$tmp/mime" 2>&1) || [ -n "$out" ]; then
  bad "update-mime-database: $out"
fi
# A glob without the case-sensitive flag: *.ksr, *.KSR and *.Ksr are all line files.
grep -qx '50:application/x-ksr:\*\.ksr' "$tmp/mime/globs2" || bad "the line file type's glob: $(grep ksr "$tmp/mime/globs2")"

# lintian: no errors; its warnings are shown.
lintian --fail-on error --tag-display-limit 0 "$deb" >"$tmp/lintian" 2>"$tmp/lintian.err" ||
  bad "lintian: $(cat "$tmp/lintian" "$tmp/lintian.err")"
[ -s "$tmp/lintian" ] && { echo "lintian says:"; cat "$tmp/lintian"; }

[ "$fail" -eq 0 ] && echo "package: $(basename "$deb") installs, runs from a scratch root and writes nothing under /usr"
exit "$fail"
