#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/add-spdx puts the licence line where each kind of source file
# takes it, leaves alone what is no source of ours or already names a
# licence, and a second run changes nothing; --check fails until it ran.
#   spdx_test.sh PATH/TO/add-spdx
set -uo pipefail
add_spdx=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$tree"/{src,scripts,tests/fixtures/sys,build/src,fuzz/corpus/wql}
printf '#include <cstdio>\n' >"$tree/src/a.cpp"
printf '#pragma once\n' >"$tree/src/a.h"
printf '#define VERSION "@V@"\n' >"$tree/src/version.h.in"
printf 'project(x)\n' >"$tree/CMakeLists.txt"
printf '#!/usr/bin/env bash\necho hi\n' >"$tree/scripts/run"
printf '#!/usr/bin/env python3\n"""Doc."""\n' >"$tree/scripts/check"
printf '#!/bin/sh' >"$tree/scripts/no-newline"
printf '// SPDX-License-Identifier: MIT\nint x;\n' >"$tree/src/theirs.cpp"
printf '#!/bin/bash\n# SPDX-License-Identifier: GPL-3.0-or-later\n' >"$tree/scripts/done"
printf 'int recorded;\n' >"$tree/tests/fixtures/sys/input.cpp"
printf '#!/bin/sh\n' >"$tree/fuzz/corpus/wql/seed"
printf 'int built;\n' >"$tree/build/src/gen.cpp"
printf '# Title\n' >"$tree/README.md"
printf '[Desktop Entry]\n' >"$tree/app.desktop"

if "$add_spdx" --check "$tree" 2>/dev/null; then fail "--check passes on a tree without licence lines"; fi
"$add_spdx" "$tree" >/dev/null || fail "add-spdx failed"

line='SPDX-License-Identifier: GPL-3.0-or-later'
# file, line number, the whole line expected there
while read -r file number want; do
  got=$(sed -n "${number}p" "$tree/$file")
  [[ $got == "$want" ]] || fail "$file line $number is '$got', not '$want'"
done <<TABLE
src/a.cpp 1 // $line
src/a.cpp 2 #include <cstdio>
src/a.h 1 // $line
src/version.h.in 1 // $line
CMakeLists.txt 1 # $line
scripts/run 1 #!/usr/bin/env bash
scripts/run 2 # $line
scripts/run 3 echo hi
scripts/check 2 # $line
scripts/check 3 """Doc."""
scripts/no-newline 1 #!/bin/sh
scripts/no-newline 2 # $line
TABLE

# Untouched: a licence of its own, one already there, recorded inputs, build output, no source.
declare -A untouched=(
  [src/theirs.cpp]=$'// SPDX-License-Identifier: MIT\nint x;'
  [scripts/done]=$'#!/bin/bash\n# SPDX-License-Identifier: GPL-3.0-or-later'
  [tests/fixtures/sys/input.cpp]='int recorded;'
  [fuzz/corpus/wql/seed]='#!/bin/sh'
  [build/src/gen.cpp]='int built;'
  [README.md]='# Title'
  [app.desktop]='[Desktop Entry]'
)
for file in "${!untouched[@]}"; do
  [[ $(cat "$tree/$file") == "${untouched[$file]}" ]] || fail "$file was changed"
done

before=$(cd "$tree" && find . -type f -exec md5sum {} + | sort)
[[ -z $("$add_spdx" "$tree") ]] || fail "a second run reports changes"
after=$(cd "$tree" && find . -type f -exec md5sum {} + | sort)
[[ $before == "$after" ]] || fail "a second run changed files"
"$add_spdx" --check "$tree" || fail "--check fails after add-spdx ran"

if ((failures)); then exit 1; fi
echo "add-spdx: all cases pass"
