#!/usr/bin/env bash
# Run by hand, not by CI: builds the suite, then runs it again and again under three
# conditions and prints, per condition, how many runs in a row passed:
#   alone     one test at a time (-j1)
#   parallel  -j$(nproc)
#   loaded    -j$(nproc) while stress-ng keeps every core busy
# Each condition is one ctest call with --repeat until-fail:N, so every test runs up to N
# times and stops at its first failure; the figure is the number of leading runs that every
# test passed.
#   bash scripts/repeat-tests.sh [N] [ctest arguments, e.g. -R UpdatePage]
# CONDITIONS="alone loaded" picks conditions; ALONE_ARGS="-R Regex" narrows the alone run,
# which takes the longest.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-20}"
shift || true
cores="$(nproc)"

bash scripts/build.sh
if ! command -v stress-ng >/dev/null; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends stress-ng
fi
export QT_QPA_PLATFORM=offscreen

logs="$(mktemp -d)"
stress_pid=""
cleanup() {
  if [ -n "$stress_pid" ]; then kill "$stress_pid" 2>/dev/null || true; wait "$stress_pid" 2>/dev/null || true; fi
  rm -rf "$logs"
}
trap cleanup EXIT

# Reads ctest's output (one line per run of a test) and prints the leading runs every test
# passed, and the tests that failed with the run they failed on.
tally() {
  awk -v runs="$runs" '
    match($0, /Test +#[0-9]+: [^ ]+ \.+/) {
      split(substr($0, RSTART, RLENGTH), parts, " ")
      name = parts[3]
      result = substr($0, RSTART + RLENGTH)
      if (!(name in passed)) { passed[name] = 0; failed[name] = 0 }
      if (failed[name]) next
      if (result ~ /Passed|Skipped|Not Run/) passed[name]++
      else { failed[name] = passed[name] + 1; sub(/^ +/, "", result); why[name] = result }
    }
    END {
      best = runs
      for (n in passed) if (failed[n] && passed[n] < best) best = passed[n]
      count = 0; for (n in passed) count++
      if (count == 0) { print "no test ran"; exit 1 }
      printf "%d of %d runs in a row passed (%d tests)\n", best, runs, count
      for (n in failed) if (failed[n]) printf "    %s failed on run %d: %s\n", n, failed[n], why[n]
    }'
}

run_condition() {
  local label="$1" jobs="$2"
  shift 2
  echo "== $label: -j$jobs, --repeat until-fail:$runs"
  ctest --test-dir build -j "$jobs" --timeout 300 --repeat "until-fail:$runs" "$@" \
    > "$logs/$label.log" 2>&1 || true
  printf '%-9s %s\n' "$label:" "$(tally < "$logs/$label.log")" | tee -a "$logs/summary"
}

for condition in ${CONDITIONS:-alone parallel loaded}; do
  case "$condition" in
    alone) run_condition alone 1 ${ALONE_ARGS:-} "$@" ;;
    parallel) run_condition parallel "$cores" "$@" ;;
    loaded)
      stress-ng --cpu "$cores" --quiet &
      stress_pid=$!
      run_condition loaded "$cores" "$@"
      kill "$stress_pid"; wait "$stress_pid" 2>/dev/null || true
      stress_pid="" ;;
    *) echo "unknown condition: $condition" >&2; exit 2 ;;
  esac
done
echo
echo "Summary:"
cat "$logs/summary"
