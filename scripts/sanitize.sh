#!/usr/bin/env bash
# Run by hand, not by CI: builds the suite with AddressSanitizer and UndefinedBehaviorSanitizer
# into ./build-asan and runs every test there. Leaks inside fontconfig and Qt are left out
# (scripts/lsan-suppressions.txt); any other finding fails its test.
#   bash scripts/sanitize.sh            build and run everything
#   bash scripts/sanitize.sh -R Regex   extra arguments go to ctest
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
export QT_QPA_PLATFORM=offscreen
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build build-asan -j "${JOBS:-$(nproc)}"

# Full stacks for every allocation (slower), so that the suppressions can name the function
# inside fontconfig or Qt that holds the memory instead of the whole library.
export ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0"
ctest --test-dir build-asan --output-on-failure -j "${JOBS:-$(nproc)}" --timeout 900 "$@"
