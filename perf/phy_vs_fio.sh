#!/usr/bin/env bash
# The physical-drive tests (4 KiB random reads over the whole disk at queue
# depth 1 and 4) against fio on the same device: randread, psync, direct=1,
# one job per outstanding request, the whole device, read-only. Without
# --device it reads a loop device over a data-filled image in the current
# folder, or in --image-dir (direct I/O to the image, so reads reach the
# disk below; on tmpfs they measure the I/O path alone). Prints
# IOPS and MB/s of both and the ratio ours/fio, medians of --reps runs with
# the order alternating.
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

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

printf '%-18s %12s %12s %10s %10s %7s\n' test "IOPS ours" "IOPS fio" "MB/s ours" "MB/s fio" ratio
for qd in 1 4; do
  oi=() om=() xi=() xm=()
  for ((i = 0; i < reps; i++)); do
    if ((i % 2 == 0)); then
      read -r a b < <("$ours" phy-read "$device" "$qd" "$ms"); oi+=("$a"); om+=("$b")
      read -r a b < <(run_fio "$qd"); xi+=("$a"); xm+=("$b")
    else
      read -r a b < <(run_fio "$qd"); xi+=("$a"); xm+=("$b")
      read -r a b < <("$ours" phy-read "$device" "$qd" "$ms"); oi+=("$a"); om+=("$b")
    fi
  done
  awk -v t="4K QD$qd PHY" -v oi="$(printf '%s\n' "${oi[@]}" | median)" -v fi="$(printf '%s\n' "${xi[@]}" | median)" \
      -v om="$(printf '%s\n' "${om[@]}" | median)" -v fm="$(printf '%s\n' "${xm[@]}" | median)" \
      'BEGIN { printf "%-18s %12.0f %12.0f %10.1f %10.1f %7.3f\n", t, oi, fi, om, fm, (fi > 0 ? oi / fi : 0) }'
done
