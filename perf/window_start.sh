#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Launch of the desktop program to its first painted frame, under Xvfb:
# the median of 7 launches (after one launch that warms the caches). The
# program reads the launch time from ZAVODAZ_FIRST_PAINT_SINCE, prints the
# time to its first paint and quits.
#
#   perf/window_start.sh [--build DIR] [--runs N]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build="$here/../build"
runs=7
while [[ $# -gt 0 ]]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
program="$build/bin/zavodaz"
[[ -x $program ]] || { echo "no $program: build it first (scripts/build)" >&2; exit 2; }
# Launched from a scratch folder: a relative --build must still name it.
program=$(cd "$build/bin" && pwd)/zavodaz

# A display of our own, so a desktop session's compositor does not time us.
display=:$((90 + RANDOM % 500))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.1; done

data=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null; rm -rf "$data"' EXIT
launch() {
  (cd "$data" && HOME=$data XDG_DATA_HOME=$data DISPLAY=$display QT_QPA_PLATFORM=xcb \
     ZAVODAZ_FIRST_PAINT_SINCE=$(date +%s%N) "$program") |
    sed -n 's/^first paint \([0-9.]*\) ms$/\1/p'
}
launch >/dev/null
times=()
for _ in $(seq "$runs"); do times+=("$(launch)"); done
printf '%s\n' "${times[@]}" | sort -n | awk -v runs="$runs" '
  { t[NR] = $1 } END { printf "window start: median %.0f ms of %d launches (min %.0f, max %.0f)\n", t[int((NR + 1) / 2)], runs, t[1], t[NR] }'
