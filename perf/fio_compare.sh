#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Our workbench and sequential tests against fio on the same file, range,
# block size and run length: psync engine, direct=1, one job (thread) per
# outstanding request, first on tmpfs, then on a file on disk. Prints IOPS
# and MB/s (MB = 2^20 bytes) of both and the ratio ours/fio. Each point runs
# both tools --reps times, alternating which goes first, and compares the
# medians.
#
# With --engine io_uring it holds the workbench's io_uring engine against
# fio's: one job keeping the queue depth in flight (iodepth=QD, numjobs=1),
# 4K random reads and writes at QD 1, 4, 16, 32 and 64.
#
#   perf/fio_compare.sh [--engine threads|io_uring] [--build DIR] [--ms N] [--reps N] [--tmpfs DIR]
#                       [--disk DIR (default: the current folder)]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build="$here/../build"
ms=3000
reps=5
tmpfs_dir=/dev/shm
disk_dir=$PWD  # the drive of the folder it is started from
engine=threads
while [[ $# -gt 0 ]]; do
  case "$1" in
    --engine) engine=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --ms) ms=$2; shift 2 ;;
    --reps) reps=$2; shift 2 ;;
    --tmpfs) tmpfs_dir=$2; shift 2 ;;
    --disk) disk_dir=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
[[ $engine == threads || $engine == io_uring ]] || { echo "--engine takes threads or io_uring" >&2; exit 2; }

ours="$build/bin/workbench_vs_fio"
[[ -x "$ours" ]] || { echo "build it first: cmake --build $build --target workbench_vs_fio" >&2; exit 2; }
command -v fio >/dev/null || { echo "fio is not installed (apt-get install fio)" >&2; exit 2; }

range=1000m     # the workbench's random range: 1000 MiB per GiB of test size
file_size=1024m # the 1 GiB test file

# fio's job output as "IOPS MB/s" of its read or write side.
fio_figures() {
  python3 -c '
import json, sys
job = json.load(sys.stdin)["jobs"][0]
side = job["read"] if job["read"]["io_bytes"] > 0 else job["write"]
print("%.2f %.2f" % (side["iops"], side["bw_bytes"] / 2**20))'
}

# Our workers raise their priority where permitted (nice -5 as root); fio's
# jobs get the same, so neither side wins the CPU from the other.
fio_nice=()
[[ $(id -u) -eq 0 ]] && fio_nice=(--nice=-5)

run_fio() {  # name file extra-args...
  local name=$1 file=$2; shift 2
  fio --name="$name" --filename="$file" --direct=1 --ioengine=psync --thread --group_reporting \
      "${fio_nice[@]}" --output-format=json "$@" | fio_figures
}

# fio's io_uring engine: one job, the whole depth in flight.
run_fio_uring() {  # name file qd extra-args...
  local name=$1 file=$2 qd=$3; shift 3
  fio --name="$name" --filename="$file" --direct=1 --ioengine=io_uring --iodepth="$qd" --numjobs=1 \
      --thread "${fio_nice[@]}" --output-format=json "$@" | fio_figures
}

ours_seq_write() { rm -f "$1"; "$ours" seq-write "$1"; }
fio_seq_write() {
  rm -f "$1"
  run_fio sw "$1" --rw=write --bs=4m --size="$file_size" --fallocate=none --end_fsync=1
}

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

# One point: both tools alternately, medians of IOPS and MB/s.
compare() {  # location label ours-command... -- fio-command...
  local location=$1 label=$2; shift 2
  local ours_cmd=() fio_cmd=()
  while [[ $1 != -- ]]; do ours_cmd+=("$1"); shift; done
  shift
  fio_cmd=("$@")
  local ours_iops=() ours_mbs=() fio_iops=() fio_mbs=()
  # Alternate which tool goes first, so neither always inherits the drive
  # state (or the machine's load) the other left behind.
  for ((i = 0; i < reps; i++)); do
    if ((i % 2 == 0)); then
      read -r a b < <("${ours_cmd[@]}"); ours_iops+=("$a"); ours_mbs+=("$b")
      read -r a b < <("${fio_cmd[@]}"); fio_iops+=("$a"); fio_mbs+=("$b")
    else
      read -r a b < <("${fio_cmd[@]}"); fio_iops+=("$a"); fio_mbs+=("$b")
      read -r a b < <("${ours_cmd[@]}"); ours_iops+=("$a"); ours_mbs+=("$b")
    fi
  done
  local oi om xi xm
  oi=$(printf '%s\n' "${ours_iops[@]}" | median)
  om=$(printf '%s\n' "${ours_mbs[@]}" | median)
  xi=$(printf '%s\n' "${fio_iops[@]}" | median)
  xm=$(printf '%s\n' "${fio_mbs[@]}" | median)
  awk -v l="$location" -v t="$label" -v oi="$oi" -v om="$om" -v fi="$xi" -v fm="$xm" \
    'BEGIN { printf "%-6s %-22s %12.0f %12.0f %10.1f %10.1f %7.3f\n", l, t, oi, fi, om, fm, (fi > 0 ? oi / fi : 0) }'
}

run_location() {  # label folder
  local location=$1 folder=$2/zv-fio-compare
  # Where the program keeps its test files: the benchmark folder of a drive.
  mkdir -p "$folder/_KVT_BENCH"
  local file=$folder/_KVT_BENCH/Bench_test.fileR.tst seq_file=$folder/_KVT_BENCH/Bench_test.fileW.tst
  fio --name=layout --filename="$file" --rw=write --bs=4m --size="$file_size" --direct=1 --output=/dev/null

  local secs=${ms}ms
  if [[ $engine == io_uring ]]; then
    for qd in 1 4 16 32 64; do
      compare "$location" "4K rnd read QD$qd ring" "$ours" random-read "$file" "$qd" 4096 "$ms" io_uring -- \
        run_fio_uring rr "$file" "$qd" --rw=randread --bs=4k --size="$range" --time_based --runtime="$secs" \
        --norandommap --randrepeat=0
    done
    for qd in 1 4 16 32 64; do
      compare "$location" "4K rnd write QD$qd ring" "$ours" random-write "$file" "$qd" 4096 "$ms" io_uring -- \
        run_fio_uring rw "$file" "$qd" --rw=randwrite --bs=4k --size="$range" --time_based --runtime="$secs" \
        --norandommap --randrepeat=0 --end_fsync=1
    done
    rm -rf "$folder"
    return
  fi
  for qd in 1 4 16; do
    compare "$location" "4K random read QD$qd" "$ours" random-read "$file" "$qd" 4096 "$ms" -- \
      run_fio rr "$file" --rw=randread --bs=4k --size="$range" --numjobs="$qd" --time_based --runtime="$secs" \
      --norandommap --randrepeat=0
  done
  for qd in 1 4 16; do
    compare "$location" "4K random write QD$qd" "$ours" random-write "$file" "$qd" 4096 "$ms" -- \
      run_fio rw "$file" --rw=randwrite --bs=4k --size="$range" --numjobs="$qd" --time_based --runtime="$secs" \
      --norandommap --randrepeat=0 --end_fsync=1
  done
  # The sequential read covers the first 1000 MiB twice over (2 GiB in all).
  compare "$location" "4M sequential read" "$ours" seq-read "$file" -- \
    run_fio sr "$file" --rw=read --bs=4m --size="$range" --io_size=2048m
  # The sequential write is the creation of a fresh 1 GiB test file.
  compare "$location" "4M sequential write" ours_seq_write "$seq_file" -- fio_seq_write "$seq_file"
  rm -rf "$folder"
}

printf '%-6s %-22s %12s %12s %10s %10s %7s\n' where test "IOPS ours" "IOPS fio" "MB/s ours" "MB/s fio" ratio
run_location tmpfs "$tmpfs_dir"
run_location disk "$disk_dir"
