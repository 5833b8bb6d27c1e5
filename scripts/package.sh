#!/usr/bin/env bash
# Builds the Debian package ksr_<version>_amd64.deb and prints where it is.
#   scripts/package.sh             configures and builds the release build (build-release/) first
#   scripts/package.sh BUILD_DIR   packages a build that is already made (the tests package build/)
# Install it with: sudo apt install ./build-release/ksr_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -eq 0 ]; then
  bash scripts/setup.sh
  cmake --preset release >/dev/null
  cmake --build --preset release --target ksr ksr-pdf ksrcalc ksrconv package_files package_icons
  build=build-release
else
  build=$1
fi
build=$(cd "$build" && pwd)
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb="$build/ksr_${version}_amd64.deb"
rm -f "$deb"
if ! log=$(cpack --config "$build/CPackConfig.cmake" -B "$build" 2>&1) || [ ! -f "$deb" ]; then
  printf '%s\n' "$log" >&2
  echo "package.sh: cpack did not make $deb" >&2
  exit 1
fi
echo "$deb"
