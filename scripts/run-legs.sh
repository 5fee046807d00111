#!/usr/bin/env bash
# Runs make targets as the legs of a test run: the targets of one stage side by side, the stages
# one after the other, each target's output in LOG_DIR/TARGET.log. At the end: each leg's time
# and its last line, the log of every failed leg, and one line "NAME: N passed, N failed".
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

names=() seconds=() results=()
started=$SECONDS
for stage in "${stages[@]}"; do
  read -r -a legs <<<"$stage"
  echo "${legs[*]}: started ($(date +%H:%M:%S)), logs in $logs/"
  pids=()
  for leg in "${legs[@]}"; do
    (
      begin=$SECONDS
      "${MAKE:-make}" --no-print-directory "$leg" "${variables[@]}" >"$logs/$leg.log" 2>&1
      status=$?
      echo "$status $((SECONDS - begin))" >"$logs/$leg.result"
    ) &
    pids+=($!)
  done
  wait "${pids[@]}"
  for leg in "${legs[@]}"; do
    read -r status took <"$logs/$leg.result"
    names+=("$leg") seconds+=("$took") results+=("$status")
    echo "  $leg: $([ "$status" = 0 ] && echo passed || echo FAILED) in ${took} s"
  done
done

failed=0
for i in "${!names[@]}"; do
  if [ "${results[$i]}" != 0 ]; then
    failed=$((failed + 1))
    echo
    echo "==== ${names[$i]} failed; the end of $logs/${names[$i]}.log:"
    tail -n 60 "$logs/${names[$i]}.log"
  fi
done
echo
printf '%-16s %6s  %s\n' leg seconds "last line"
for i in "${!names[@]}"; do
  last=$(grep -v '^[[:space:]]*$' "$logs/${names[$i]}.log" | tail -n 1)
  printf '%-16s %6s  %s\n' "${names[$i]}" "${seconds[$i]}" "${last:0:80}"
done
total=$((SECONDS - started))
echo "make test: $(( ${#names[@]} - failed )) passed, $failed failed ($((total / 60)) min $((total % 60)) s)"
[ "$failed" -eq 0 ]
