#!/usr/bin/env bash
# By hand, not CI: builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz/ and runs each for the given time, a few at a time.
#
#   scripts/fuzz.sh [seconds per target, default 600] [target ...]   (default: every target)
#   JOBS=4 RSS_MB=2048 TIMEOUT_S=10 scripts/fuzz.sh 60 directory ini
#
# Each target's working corpus is build-fuzz/corpus/<target> (seeded from fuzz/corpus/<target>);
# crashes, leaks, time-outs and memory blow-ups land in build-fuzz/findings/<target>/, the log in
# build-fuzz/logs/<target>.log, and a line per target (executions, peak memory, result) in
# build-fuzz/summary.txt.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-600}"
shift || true
jobs="${JOBS:-4}"
rss_mb="${RSS_MB:-2048}"
timeout_s="${TIMEOUT_S:-10}"
out="$here/build-fuzz"

# clang and its fuzzer runtime.
need=()
command -v clang++-14 >/dev/null || need+=(clang-14)
[ -e /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a ] ||
  compgen -G "/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null || need+=(libclang-rt-14-dev)
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${need[@]}"
fi
bash "$here/scripts/install-deps.sh"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$here" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 "${launcher[@]}" \
  -DMORVIN_BUILD_FUZZ=ON -DMORVIN_BUILD_TESTS=OFF >/dev/null
cmake --build "$out" -j "$jobs"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$out"/bin/fuzz/fuzz_*; do targets+=("$(basename "$f" | sed 's/^fuzz_//')"); done
fi

export QT_QPA_PLATFORM=offscreen
# The file parsers get each input as a scratch file: keep those in memory, since rewriting a
# file on disk many times a second costs a flush each time.
scratch_base=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_base=/dev/shm
export TMPDIR="$(mktemp -d "$scratch_base/morvin-fuzz.XXXXXX")"
trap 'rm -rf "$TMPDIR"' EXIT
# Qt's and fontconfig's caches live as long as the process: not leaks of the code under test.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/fuzz/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
mkdir -p "$out/logs" "$out/findings" "$out/corpus"
: > "$out/summary.txt"

run_one() {
  local t="$1"
  local corpus="$out/corpus/$t" findings="$out/findings/$t" log="$out/logs/$t.log"
  mkdir -p "$corpus" "$findings"
  cp -n "$here/fuzz/corpus/$t"/* "$corpus"/ 2>/dev/null || true
  [ "$t" = font ] && [ -e /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ] &&
    cp -n /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$corpus"/ || true
  # Font files are long; replies and the other files are short.
  local max_len=65536
  [ "$t" = font ] && max_len=1048576
  local rc=0
  "$out/bin/fuzz/fuzz_$t" "$corpus" -max_total_time="$seconds" -rss_limit_mb="$rss_mb" \
    -malloc_limit_mb="$rss_mb" -timeout="$timeout_s" -max_len="$max_len" -print_final_stats=1 \
    -artifact_prefix="$findings/" >"$log" 2>&1 || rc=$?
  local execs
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  # The peak memory of the run: a target that keeps something of every input grows with time.
  local rss
  rss=$(grep -o 'stat::peak_rss_mb: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  local result="clean"
  [ $rc -ne 0 ] && result="FOUND (exit $rc): $(grep -m1 -E 'ERROR: |runtime error|ALARM|out-of-memory' "$log" || echo see log)"
  echo "$t: ${execs} executions in ${seconds}s, peak ${rss} MB, $result" >> "$out/summary.txt"
}

running=0
for t in "${targets[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true
sort "$out/summary.txt"
