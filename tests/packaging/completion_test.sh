#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The bash completion offers what the program's help lists: subcommands,
# nested subcommands, options, choices of options and of positionals, folders.
#   completion_test.sh PATH/TO/zavodaz-cli PATH/TO/completion-script
set -uo pipefail
cli=$1
source "$2"
failures=0

expect() {
  local want=$1
  shift
  COMP_WORDS=("$cli" "$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _zavodaz_cli
  local got=" ${COMPREPLY[*]} "
  for word in $want; do
    if [[ $got != *" $word "* ]]; then
      echo "FAIL: [$*] offers${got}without $word"
      failures=$((failures + 1))
    fi
  done
}

expect "run history workbench settings" ""
expect "test" --size 4 te
expect "1 2 4 32" --size ""
expect "4k-qd4 4k-qd16" test 4k-q
expect "read write mixed" workbench ""
expect "1K 4K 512K" workbench read --block ""
expect "--qd --ms --block" workbench read --
expect "show set" settings ""
expect "--data-dir --drive" --d
expect "--json --quiet --yes" --
expect "/usr" --drive /us
# The common options follow a subcommand too.
expect "--drive --size --json" run --
expect "--drive --min-free" endurance run --
# Positionals without choices take folders or files.
expect "/usr" scan /us
expect "/etc/passwd" iometer import /etc/passw
expect "/etc/passwd" endurance export /etc/passw
expect "/etc/passwd" iometer import /etc/hosts /etc/passw
# settings set takes KEY=VALUE: its keys with their "=".
expect "def_bench_RR_ms= def_bench_RW_ms=" settings set def_bench_R
expect "endurance_pause_ms=" settings set Nickname=me endurance_pa

if ((failures)); then
  echo "$failures completion check(s) failed"
  exit 1
fi
echo "completion offers the help's subcommands, options and choices"
