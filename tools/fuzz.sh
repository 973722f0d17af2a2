#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build (one for each tests/fuzz/NAME_fuzz.cpp) from its seed corpus.
#
# usage: tools/fuzz.sh BUILD_DIR runs N [JOBS]       at least N inputs for each target, over JOBS processes
#        tools/fuzz.sh BUILD_DIR seconds S [JOBS]    S seconds for each target in each of JOBS processes
#
# Each target runs in a scratch folder of its own (BUILD_DIR/fuzz-work/NAME), with
# a working corpus that starts from tests/fuzz/NAME_corpus/, which is only read.
# A crash, a hang (one input running over 10 s), a leak, a sanitizer report or a
# memory blow-up (over 2 GB) fails the run; the input that caused it is kept in
# BUILD_DIR/fuzz-artifacts/, and the line printed replays it.
set -euo pipefail
build=$(cd "$1" && pwd)
kind=$2
amount=$3
jobs=${4:-1}
source_dir=$(cd "$(dirname "$0")/.." && pwd)

shopt -s nullglob
targets=("$build"/fuzz/*_fuzz)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no fuzz targets built (none in tests/fuzz/)"
  exit 0
fi
case $kind in
  runs) limit=(-runs=$(((amount + jobs - 1) / jobs))) ;;
  seconds) limit=(-max_total_time="$amount") ;;
  *) echo "usage: tools/fuzz.sh BUILD_DIR runs|seconds AMOUNT [JOBS]" >&2; exit 2 ;;
esac

artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
status=0
for bin in "${targets[@]}"; do
  name=$(basename "$bin")
  seeds="$source_dir/tests/fuzz/${name%_fuzz}_corpus"
  work="$build/fuzz-work/$name"
  rm -rf "$work"
  mkdir -p "$work/corpus"
  start=$SECONDS
  (cd "$work" && "$bin" "${limit[@]}" -jobs="$jobs" -workers="$jobs" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=2 \
     -artifact_prefix="$artifacts/$name-" "$work/corpus" "$seeds" >/dev/null 2>&1) || true
  runs=0
  failed=()
  for log in "$work"/fuzz-*.log; do
    done_line=$(grep -E '^Done [0-9]+ runs' "$log" || true)
    if [ -z "$done_line" ] || grep -qE '^==[0-9]+==ERROR|runtime error:|^SUMMARY: |deadly signal|ALARM: working on the last Unit|out-of-memory' "$log"; then
      failed+=("$log")
    else
      runs=$((runs + $(echo "$done_line" | awk '{print $2}')))
    fi
  done
  if [ ${#failed[@]} -ne 0 ]; then
    status=1
    for log in "${failed[@]}"; do
      echo "fuzz: $name FAILED, log $log:"
      grep -E 'ERROR|runtime error|SUMMARY|deadly signal|ALARM|out-of-memory|Test unit written' "$log" | head -8 | sed 's/^/  /'
      unit=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | head -1)
      [ -n "$unit" ] && echo "  replay: (cd $work && $bin $unit)"
    done
  fi
  echo "fuzz: $name: $runs inputs over $jobs processes in $((SECONDS - start)) s, corpus of $(ls "$work/corpus" | wc -l) new inputs"
done
exit $status
