#!/usr/bin/env bash
# Builds and runs every test: the normal build with warnings as errors, the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, and a short fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKSR_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKSR_WERROR=ON -DKSR_SANITIZE=ON -DKSR_BENCH=OFF -DKSR_UI=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-asan --output-on-failure -j "$jobs"

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKSR_WERROR=ON -DKSR_FUZZ=ON \
  -DKSR_BENCH=OFF -DKSR_UI=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_line_file fuzz_catalogs fuzz_convert fuzz_workbook fuzz_xlsx_edit \
  export_templates
bash fuzz/run.sh build-fuzz "${KSR_FUZZ_SECONDS:-60}"
