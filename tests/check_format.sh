#!/usr/bin/env bash
# The code keeps the one format of .clang-format.
set -u
root=${1:?source folder}
cd "$root" || exit 2
command -v clang-format >/dev/null || { echo "format: clang-format not installed, not checked"; exit 0; }
files=$(find model catalogs engine measure excel convert app print ui cli ksrconv tools tests bench fuzz \
  -name '*.cpp' -o -name '*.h' 2>/dev/null)
if ! clang-format --dry-run --Werror $files 2>/tmp/ksr_format.$$; then
  head -n 30 /tmp/ksr_format.$$; rm -f /tmp/ksr_format.$$
  echo "format: run clang-format -i on the files above"
  exit 1
fi
rm -f /tmp/ksr_format.$$
echo "format: $(echo "$files" | wc -w) files formatted"
