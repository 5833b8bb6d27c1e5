#!/usr/bin/env bash
# Builds and runs every test: the normal build with warnings as errors, the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, the threads under ThreadSanitizer,
# and a short fuzzing run. The builds are the presets of CMakePresets.json.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
ctest --preset dev -j "$jobs"

cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target engine_tests ksr reference_data
ctest --preset tsan -j "$jobs"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target fuzz_line_file fuzz_catalogs fuzz_convert fuzz_workbook fuzz_xls fuzz_xlsx_edit \
  fuzz_calc fuzz_weather export_templates
bash fuzz/run.sh build-fuzz "${KSR_FUZZ_SECONDS:-60}"
