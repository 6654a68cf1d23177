#!/usr/bin/env bash
# Quillary against Debian's metapixel on the small-photo road: 2000 tile photos of
# 200 x 200 (JPEG, made by make_bench_photos), a 1600 x 1600 photo, Quillary's library
# with its default 400 x 400 tiles, and the two mosaics of the comparison: 48 x 48 cells
# at about 3000 pixels (62-pixel cells) and 100 x 100 cells at 8000 pixels (80-pixel
# cells), JPEG out. Every command is timed (wall clock) and its peak RSS taken with
# /usr/bin/time, both programs in the same run, one after the other.
#
# Right after Quillary's library, the floor of that library is measured in the same run
# (bench/library_floor: each photo decoded once and each ready tile encoded once, on
# every core), and on a second bed of ROAD_BIG 12-megapixel photos (4000 x 3000 JPEG)
# both programs' library building is timed per photo.
#
# usage: bench/small-photo-road.sh [BUILD_DIR]
# environment: ROAD_TILES (2000), ROAD_DIR (work folder, kept), ROAD_KEEP=1 keeps it,
#              ROAD_BIG (40; 0 leaves out the 12-megapixel bed).
# The last two lines are machine-readable for scripts/run-benchmarks:
#   ROADLIB floor=ours/floor big=ours_per_photo/theirs_per_photo/photos
#   ROAD lib=ours/theirs/rss m48=... m100=... whole=ours/theirs
set -euo pipefail
build=${1:-build}
repo=$(cd "$(dirname "$0")/.." && pwd)
tiles=${ROAD_TILES:-2000}
export QT_QPA_PLATFORM=offscreen
cli="$build/bin/quillary-cli"
photos_tool="$build/bench/make_bench_photos"
floor_tool="$build/bench/library_floor"
big=${ROAD_BIG:-40}
for f in "$cli" "$photos_tool" "$floor_tool" /usr/bin/time; do
  [ -x "$f" ] || { echo "small-photo-road: $f is missing" >&2; exit 1; }
done
command -v metapixel >/dev/null || { echo "small-photo-road: metapixel is missing (bench/compare-peers.sh installs it)" >&2; exit 1; }
work=${ROAD_DIR:-$(mktemp -d -t quillary-road-XXXXXX)}
mkdir -p "$work"
if [ -z "${ROAD_KEEP:-}" ] && [ -z "${ROAD_DIR:-}" ]; then trap 'rm -rf "$work"' EXIT; fi
if [ ! -f "$work/input/photo.jpg" ]; then
  echo "small-photo-road: making $tiles tile photos of 200 x 200 and a 1600 x 1600 photo in $work/input"
  "$photos_tool" "$work/input" --tiles "$tiles" --tile-width 200 --tile-height 200 --photo-size 1600 \
    --photo-from "$repo/resources/sample-content/main/honey-bee.jpg" >/dev/null 2>&1
fi
photo="$work/input/photo.jpg"
rm -rf "$work/q" "$work/m"
mkdir -p "$work/q" "$work/m/lib"

# run NAME COMMAND...: runs it, keeps "seconds rss_mb" in $work/NAME.time.
run() {
  local name=$1
  shift
  /usr/bin/time -f "%e %M" -o "$work/$name.time" "$@" >"$work/$name.log" 2>&1 || {
    echo "small-photo-road: $name failed:" >&2
    tail -5 "$work/$name.log" >&2
    exit 1
  }
}
secs() { cut -d' ' -f1 "$work/$1.time"; }
rss() { awk '{ printf "%.0f", $2 / 1024 }' "$work/$1.time"; }

echo "small-photo-road: Quillary"
"$cli" library create "$work/q/lib" --name Road >/dev/null
run q_lib "$cli" library add "$work/q/lib" "$work/input/tiles"
run q_floor "$floor_tool" "$work/input/tiles" "$work/q/lib/ready"
floor_s=$(sed -n 's/^FLOOR seconds=\([0-9.]*\).*/\1/p' "$work/q_floor.log")
run q_48 "$cli" mosaic create --photo "$photo" --library "$work/q/lib" --out "$work/q/p48" --seed 1 --timings
run q_100 "$cli" mosaic create --photo "$photo" --library "$work/q/lib" --out "$work/q/p100" --cols 100 --rows 100 \
  --tile-width 80 --tile-height 80 --gap-x 0 --gap-y 0 --seed 1 --timings
echo "small-photo-road: metapixel"
run m_lib metapixel-prepare "$work/input/tiles" "$work/m/lib"
run m_48 metapixel --width=62 --height=62 --scale=1.86 --library "$work/m/lib" --metapixel "$photo" "$work/m/m48.jpg"
run m_100 metapixel --width=80 --height=80 --scale=5 --library "$work/m/lib" --metapixel "$photo" "$work/m/m100.jpg"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
row() { printf '| %-52s | %8s | %8s | %7s | %8s | %8s |\n' "$@"; }
echo
row "road (one run)" "Quillary s" "metapixel s" "ratio" "our RSS MB" "their RSS MB"
row "library of $tiles photos of 200 x 200 (400 x 400 tiles)" "$(secs q_lib)" "$(secs m_lib)" \
  "$(ratio "$(secs m_lib)" "$(secs q_lib)")x" "$(rss q_lib)" "$(rss m_lib)"
row "mosaic 48 x 48 at 2976 px" "$(secs q_48)" "$(secs m_48)" "$(ratio "$(secs m_48)" "$(secs q_48)")x" \
  "$(rss q_48)" "$(rss m_48)"
row "mosaic 100 x 100 at 8000 px" "$(secs q_100)" "$(secs m_100)" "$(ratio "$(secs m_100)" "$(secs q_100)")x" \
  "$(rss q_100)" "$(rss m_100)"
row "  its floor: decode + encode only (ratio ours/floor)" "$(secs q_lib)" "$floor_s" \
  "$(ratio "$(secs q_lib)" "$floor_s")" "" ""
ours_whole=$(awk -v a="$(secs q_lib)" -v b="$(secs q_100)" 'BEGIN { print a + b }')
theirs_whole=$(awk -v a="$(secs m_lib)" -v b="$(secs m_100)" 'BEGIN { print a + b }')
row "whole road (library + 100 x 100)" "$ours_whole" "$theirs_whole" "$(ratio "$theirs_whole" "$ours_whole")x" "" ""
big_line=""
if [ "$big" -gt 0 ]; then
  if [ ! -f "$work/big/photos.done" ]; then
    echo "small-photo-road: making $big photos of 4000 x 3000 in $work/big" >&2
    "$photos_tool" "$work/big" --tiles "$big" --tile-width 4000 --tile-height 3000 --seed 12 >/dev/null 2>&1
    touch "$work/big/photos.done"
  fi
  rm -rf "$work/q/big" "$work/m/big"
  mkdir -p "$work/m/big"
  "$cli" library create "$work/q/big" --name Big >/dev/null
  run q_big "$cli" library add "$work/q/big" "$work/big/tiles"
  run m_big metapixel-prepare "$work/big/tiles" "$work/m/big"
  per() { awk -v a="$1" -v n="$big" 'BEGIN { printf "%.3f", a / n }'; }
  row "library of $big photos of 4000 x 3000, s per photo" "$(per "$(secs q_big)")" "$(per "$(secs m_big)")" \
    "$(ratio "$(secs m_big)" "$(secs q_big)")x" "$(rss q_big)" "$(rss m_big)"
  big_line=" big=$(per "$(secs q_big)")/$(per "$(secs m_big)")/$big"
fi
echo
echo "Quillary's phases (48 x 48, then 100 x 100):"
grep '^time ' "$work/q_48.log" | tr '\n' ';'
echo
grep '^time ' "$work/q_100.log" | tr '\n' ';'
echo
echo "ROADLIB floor=$(secs q_lib)/$floor_s$big_line"
echo "ROAD lib=$(secs q_lib)/$(secs m_lib)/$(rss q_lib) m48=$(secs q_48)/$(secs m_48)/$(rss q_48)" \
  "m100=$(secs q_100)/$(secs m_100)/$(rss q_100) whole=$ours_whole/$theirs_whole"
