#!/usr/bin/env bash
# Runs make targets as the legs of a test run: the targets of one stage side by side, the stages
# one after the other, each target's output in LOG_DIR/TARGET.log. While they run: a line when a
# leg ends, and every PROGRESS_SECONDS (default 30) one line with each running leg's tests so
# far (or its build step). At the end: each leg's time, tests and last line, the log of every
# failed leg, and the closing line "tests: N passed, N failed, N skipped", which counts tests:
# ctest's, the tests a leg reports itself ("fuzz: 3 passed, 0 failed"), and a leg with neither
# as one test. The counts also go to LOG_DIR/summary ("PASSED FAILED SKIPPED").
# Exits non-zero when any leg failed. Every leg runs, whatever failed before it.
#   scripts/run-legs.sh LOG_DIR "TARGET..." ["TARGET..."]... [-- MAKE_VARIABLE=VALUE...]
set -uo pipefail
logs=${1:?log directory}
shift
stages=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  stages+=("$1")
  shift
done
[ "${1:-}" = -- ] && shift
variables=("$@")
mkdir -p "$logs"
every=${PROGRESS_SECONDS:-30}

# "PASSED FAILED SKIPPED" of a leg's log; nothing when it shows no tests. A ctest run (from
# its "Test project" line) counts by its own closing lines, the last of the run: a failed test's
# output may hold another ctest's lines (the package build's). A run cut short counts its
# result lines. A leg's own line "NAME: N passed, N failed" counts too.
countTests() {
  awk '
    function close_run() {
      if (total != "") { passed += total - bad - skip; failed += bad; skipped += skip }
      else { passed += lp; failed += lf; skipped += ls }
      total = ""; bad = skip = lp = lf = ls = 0; listing = 0
    }
    /^Test project / { if (run) close_run(); run = 1; next }
    /^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+/ {
      bad = $4; total = $NF; skip = 0; seen = 1; next
    }
    /^The following tests did not run:/ { listing = 1; next }
    listing && /^[ \t]+[0-9]+ - / { skip++; next }
    listing && !/^[ \t]/ { listing = 0 }
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
      if ($0 ~ /Passed/) lp++; else if ($0 ~ /Skipped/) ls++; else lf++
      run = 1; seen = 1; next
    }
    /^[a-z-]+: [0-9]+ passed, [0-9]+ failed$/ { own_passed += $2; own_failed += $4; own = 1 }
    END {
      if (run) close_run()
      if (seen || own) print passed + own_passed, failed + own_failed, skipped + 0
    }' "$1" 2>/dev/null
}

# One leg's state as it runs: its tests so far (in its log, or in the logs LEG.*.log beside it
# that it writes meanwhile and joins to its own at the end), else its build step.
legProgress() {
  local counted step
  counted=$(cat "$1" "${1%.log}".*.log 2>/dev/null | countTests /dev/stdin)
  if [ -n "$counted" ]; then
    read -r p f s <<<"$counted"
    echo "$p passed, $f failed$([ "$s" -gt 0 ] && echo ", $s skipped")"
    return
  fi
  step=$(grep -aoE '^\[[0-9]+/[0-9]+\]' "$1" 2>/dev/null | tail -n 1)
  if [ -n "$step" ]; then
    echo "building $step"
  else
    echo "running"
  fi
}

elapsed() {
  local s=$((SECONDS - started))
  echo "$((s / 60)) min $((s % 60)) s"
}

names=() seconds=() results=()
started=$SECONDS
for stage in "${stages[@]}"; do
  read -r -a legs <<<"$stage"
  echo "${legs[*]}: started ($(date +%H:%M:%S)), logs in $logs/"
  pids=()
  for leg in "${legs[@]}"; do
    rm -f "$logs/$leg.result"
    (
      begin=$SECONDS
      "${MAKE:-make}" --no-print-directory "$leg" "${variables[@]}" >"$logs/$leg.log" 2>&1
      status=$?
      took=$((SECONDS - begin))
      echo "$status $took" >"$logs/$leg.result"
      counted=$(countTests "$logs/$leg.log")
      [ -n "$counted" ] && read -r p f s <<<"$counted" &&
        counted=" ($p passed, $f failed$([ "$s" -gt 0 ] && echo ", $s skipped"))"
      echo "  $leg: $([ "$status" = 0 ] && echo passed || echo FAILED) in ${took} s$counted"
    ) &
    pids+=($!)
  done
  # Progress while any leg of the stage runs; the ticker sleeps in slices so it ends promptly.
  (
    while :; do
      for ((i = 0; i < every; i++)); do
        sleep 1
        running=0
        for leg in "${legs[@]}"; do [ -e "$logs/$leg.result" ] || running=1; done
        [ "$running" = 1 ] || exit 0
      done
      line=""
      for leg in "${legs[@]}"; do
        [ -e "$logs/$leg.result" ] || line+="${line:+; }$leg: $(legProgress "$logs/$leg.log")"
      done
      echo "  [$(elapsed)] $line"
    done
  ) &
  ticker=$!
  wait "${pids[@]}"
  wait "$ticker"
  for leg in "${legs[@]}"; do
    read -r status took <"$logs/$leg.result"
    names+=("$leg") seconds+=("$took") results+=("$status")
  done
done

failed=0
for i in "${!names[@]}"; do
  if [ "${results[$i]}" != 0 ]; then
    failed=$((failed + 1))
    echo
    echo "==== ${names[$i]} failed; the end of $logs/${names[$i]}.log:"
    tail -n 60 "$logs/${names[$i]}.log"
    # A ctest leg's failed tests, wherever they are in its log.
    grep -aE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .*(\*\*\*|Failed|Timeout)' "$logs/${names[$i]}.log" |
      sed 's/^/  failed: /' | cut -c1-200
  fi
done
echo
printf '%-16s %7s %16s  %s\n' leg seconds "tests ok/bad/skip" "last line"
all_passed=0 all_failed=0 all_skipped=0
for i in "${!names[@]}"; do
  log="$logs/${names[$i]}.log"
  counted=$(countTests "$log")
  if [ -z "$counted" ]; then
    counted=$([ "${results[$i]}" = 0 ] && echo "1 0 0" || echo "0 1 0")
  fi
  read -r p f s <<<"$counted"
  # A leg that failed with every test passed (a build error, say) counts as one failure.
  [ "${results[$i]}" != 0 ] && [ "$f" = 0 ] && f=1
  all_passed=$((all_passed + p)) all_failed=$((all_failed + f)) all_skipped=$((all_skipped + s))
  last=$(grep -av '^[[:space:]]*$' "$log" | tail -n 1)
  printf '%-16s %7s %16s  %s\n' "${names[$i]}" "${seconds[$i]}" "$p/$f/$s" "${last:0:70}"
done
echo "$all_passed $all_failed $all_skipped" >"$logs/summary"
echo "make test: $(( ${#names[@]} - failed )) of ${#names[@]} legs passed in $(elapsed)"
echo "tests: $all_passed passed, $all_failed failed, $all_skipped skipped"
[ "$failed" -eq 0 ]
