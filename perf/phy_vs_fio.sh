#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The physical-drive tests (4 KiB random reads over the whole disk at queue
# depth 1 and 4) against fio on the same device: randread, psync, direct=1,
# one job per outstanding request, the whole device, read-only. Without
# --device it reads a loop device over a data-filled image in the current
# folder, or in --image-dir (direct I/O to the image, so reads reach the
# disk below; on tmpfs they measure the I/O path alone). Prints
# IOPS and MB/s of both (medians of --reps runs), the ratio ours/fio, and
# the worst gap between our IOPS and the device's own count of reads.
#
#   perf/phy_vs_fio.sh [--build DIR] [--ms N] [--reps N] [--device /dev/X] [--image-mib N] [--image-dir DIR]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build="$here/../build"
ms=3000
reps=5
device=""
image_mib=1024
image_dir=$PWD
while [[ $# -gt 0 ]]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --ms) ms=$2; shift 2 ;;
    --reps) reps=$2; shift 2 ;;
    --device) device=$2; shift 2 ;;
    --image-mib) image_mib=$2; shift 2 ;;
    --image-dir) image_dir=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

ours="$build/bin/workbench_vs_fio"
[[ -x "$ours" ]] || { echo "build it first: cmake --build $build --target workbench_vs_fio" >&2; exit 2; }
command -v fio >/dev/null || { echo "fio is not installed (scripts/install-deps --with-peers)" >&2; exit 2; }

image=""
cleanup() {
  if [[ -n $image ]]; then
    losetup -d "$device" 2>/dev/null || true
    rm -f "$image"
  fi
}
trap cleanup EXIT
if [[ -z $device ]]; then
  [[ $(id -u) -eq 0 ]] || { echo "making a loop device needs root; or pass --device" >&2; exit 2; }
  image=$(mktemp "$image_dir/zv-phy-XXXXXX.img")
  dd if=/dev/urandom of="$image" bs=1M count="$image_mib" status=none conv=fsync
  device=$(losetup --find --show --direct-io=on "$image")
fi
size=$(blockdev --getsize64 "$device")

fio_nice=()
[[ $(id -u) -eq 0 ]] && fio_nice=(--nice=-5)
run_fio() {  # qd
  fio --name=phy --filename="$device" --readonly --rw=randread --bs=4k --direct=1 --ioengine=psync --thread \
      --group_reporting --numjobs="$1" --size="$size" --time_based --runtime="${ms}ms" --norandommap --randrepeat=0 \
      "${fio_nice[@]}" --output-format=json |
    python3 -c '
import json, sys
side = json.load(sys.stdin)["jobs"][0]["read"]
print("%.2f %.2f" % (side["iops"], side["bw_bytes"] / 2**20))'
}

# The device's own count of completed reads, to check that our IOPS is what
# the kernel saw in the measured time.
stat_file=/sys/class/block/$(basename "$(readlink -f "$device")")/stat
reads_done() { awk '{print $1}' "$stat_file"; }
run_ours() {  # qd -> IOPS MB/s and how far IOPS x time is from the kernel's count
  local before after iops mbs
  before=$(reads_done)
  read -r iops mbs < <("$ours" phy-read "$device" "$1" "$ms")
  after=$(reads_done)
  awk -v i="$iops" -v m="$mbs" -v n="$((after - before))" -v ms="$ms" \
    'BEGIN { d = i * ms / 1000 - n; printf "%s %s %.4f\n", i, m, (n > 0 ? (d < 0 ? -d : d) / n : 1) }'
}

median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

# Each rep runs ours and fio back to back, in alternating order, and the ratio
# is the median of the reps' own ratios: on a shared machine the speed drifts
# between reps far more than within one, and a pair sees the same drift.
printf '%-12s %10s %10s %9s %9s %7s %15s %10s\n' test "IOPS ours" "IOPS fio" "MB/s ours" "MB/s fio" ratio "ratio range" \
  "vs kernel"
for qd in 1 4; do
  oi=() om=() xi=() xm=() ratios=() worst=0
  for ((i = 0; i < reps; i++)); do
    if ((i % 2 == 0)); then
      read -r a b k < <(run_ours "$qd")
      read -r c d < <(run_fio "$qd")
    else
      read -r c d < <(run_fio "$qd")
      read -r a b k < <(run_ours "$qd")
    fi
    oi+=("$a"); om+=("$b"); xi+=("$c"); xm+=("$d")
    worst=$(awk -v w="$worst" -v k="$k" 'BEGIN { print (k > w ? k : w) }')
    ratios+=("$(awk -v o="$a" -v f="$c" 'BEGIN { printf "%.4f", (f > 0 ? o / f : 0) }')")
  done
  sorted=$(printf '%s\n' "${ratios[@]}" | sort -g)
  awk -v t="4K QD$qd PHY" -v oi="$(printf '%s\n' "${oi[@]}" | median)" -v fi="$(printf '%s\n' "${xi[@]}" | median)" \
      -v om="$(printf '%s\n' "${om[@]}" | median)" -v fm="$(printf '%s\n' "${xm[@]}" | median)" \
      -v r="$(median <<<"$sorted")" -v lo="$(head -1 <<<"$sorted")" -v hi="$(tail -1 <<<"$sorted")" -v w="$worst" \
      'BEGIN { printf "%-12s %10.0f %10.0f %9.1f %9.1f %7.3f %7.3f..%.3f %9.2f%%\n", t, oi, fi, om, fm, r, lo, hi, w * 100 }'
done
