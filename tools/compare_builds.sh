#!/usr/bin/env bash
# Runs every scenario in two builds of quellar-headless and compares their dumps and screenshots byte for byte.
#
# usage: tools/compare_builds.sh FIRST_HEADLESS SECOND_HEADLESS [WORK_DIR]
#
# Both builds must compute the same results: where they differ, one of the
# compilers has changed what the source says (a dropped rounding, a contracted
# multiply-add), and that is a fault to mend in the source or the flags.
set -euo pipefail
first=$1
second=$2
work=${3:-$(mktemp -d)}
mkdir -p "$work"

# name|frames|keys (each key typed once the given number of frames has been presented). The
# regional runs present no frame before their globe, whose bodies touch the Earth in frame 512 to
# 518; 620 frames fly the released debris for about a hundred steps, and 1200 frames land most of it
# (marks, fires, labels in the close-up).
runs=(
  "start-saginaw1|620|"
  "overtaking|400|0:F3"
  "from-above|400|0:F2"
  "swift-above|400|0:F1"
  "crossing|400|0:F4"
  "head-on|400|0:F5"
  "impact-at-start|300|0:Ctrl+Q"
  "orbit-outgassing|400|0:Ctrl+W"
  "jupiter-twice|3000|0:Ctrl+E"
  "jupiter-year|400|0:Ctrl+R"
  "jupiter-near-miss|400|0:Ctrl+T"
  "jupiter-10|400|0:Ctrl+Y"
  "demonstration|1850|0:Ctrl+A"
  "demonstration-keys|400|0:Ctrl+A 3:F7 5:F7 7:8 9:F6 11:Home 13:0"
  "carolina-bays|620|0:Ctrl+S"
  "saginaw1|620|0:Ctrl+D"
  "saginaw2|620|0:Ctrl+F"
  "globe-landings|1200|0:Ctrl+D 700:F9 750:End 800:F10 850:F6 900:Ctrl+X 950:F12 1000:PgDn"
  "keys-and-views|400|0:F3 50:Left 60:PgDn 80:Home 90:F7 100:F6 120:F10 150:End"
  "pause-and-hand-backs|300|0:F3 20:Space 20:Right 20:F2 60:Ctrl+Q 70:Space 70:F8 70:Space 120:Ctrl+A 130:F1 200:Ctrl+S 210:Ctrl+E"
)

run_one() {
  local bin=$1 tag=$2 name=$3 frames=$4 keys=$5
  local args=(--frames "$frames" --dump --screenshot "$work/$name.$tag.bmp")
  for k in $keys; do args+=(--key "$k"); done
  "$bin" "${args[@]}" >"$work/$name.$tag.dump" 2>"$work/$name.$tag.err"
}

pids=()
for entry in "${runs[@]}"; do
  IFS='|' read -r name frames keys <<<"$entry"
  run_one "$first" a "$name" "$frames" "$keys" &
  pids+=($!)
  run_one "$second" b "$name" "$frames" "$keys" &
  pids+=($!)
done
status=0
for p in "${pids[@]}"; do wait "$p" || status=1; done
if [ "$status" -ne 0 ]; then
  echo "compare_builds: a run failed; see $work/*.err" >&2
  exit 1
fi

differ=0
for entry in "${runs[@]}"; do
  IFS='|' read -r name _ _ <<<"$entry"
  for kind in dump bmp; do
    if ! cmp -s "$work/$name.a.$kind" "$work/$name.b.$kind"; then
      echo "compare_builds: $name: the ${kind}s differ ($work/$name.a.$kind, $work/$name.b.$kind)" >&2
      differ=1
    fi
  done
done
if [ "$differ" -ne 0 ]; then exit 1; fi
echo "compare_builds: ${#runs[@]} runs, dumps and screenshots identical"
