#!/bin/bash
# How long rime_deployer takes to deploy the Rime schema sorvan, and how large
# its dictionary is, beside Rime's own luna_pinyin (Debian
# rime-data-luna-pinyin) deployed the same way on the same machine: each in a
# fresh user directory over the shared files of /usr/share/rime-data, with
# default.custom.yaml listing that schema alone, as an input method deploys it.
# The packages' prebuilt binaries (/usr/share/rime-data/build) are left out,
# so that both dictionaries are compiled.
#
#   bench/rime_deploy.sh [BUILD] [RUNS]      BUILD defaults to build/, RUNS to 5
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-5}
shared=/usr/share/rime-data
ours=$build/share/rime-data
command -v rime_deployer > /dev/null || { echo "$0: rime_deployer missing (Debian librime-bin)" >&2; exit 1; }
[ -f "$ours/sorvan.schema.yaml" ] || { echo "$0: no schema in $ours; build first" >&2; exit 1; }
[ -f "$shared/default.yaml" ] || { echo "$0: no $shared/default.yaml (Debian rime-prelude)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/shared"
for f in "$shared"/*; do
  [ "$(basename "$f")" = build ] || ln -s "$f" "$work/shared/"
done

# Seconds of one deploy of schema $1 into a fresh user directory; files of $2
# (if any) are put there first.
deploy() {
  local user=$work/user
  rm -rf "$user" && mkdir -p "$user"
  [ -n "${2:-}" ] && cp -r "$2/." "$user/"
  printf 'patch:\n  schema_list:\n    - schema: %s\n' "$1" > "$user/default.custom.yaml"
  local t0 t1
  t0=$(date +%s.%N)
  rime_deployer --build "$user" "$work/shared" "$user/build" > "$work/log" 2>&1 ||
    { cat "$work/log" >&2; exit 1; }
  t1=$(date +%s.%N)
  grep -q "1 success, 0 failure\|success, 0 failure" "$work/log" ||
    { tail -5 "$work/log" >&2; echo "$0: $1 did not deploy" >&2; exit 1; }
  echo "$t1 - $t0" | bc
}

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

report() {
  local name=$1 source_dict=$2 times
  times=$(for _ in $(seq "$runs"); do deploy "$name" "${3:-}"; done | median)
  local built=$work/user/build
  printf '%-12s deploy %6.2f s (median of %d)  source %s  built %s\n' "$name" "$times" "$runs" \
    "$(du -bc $source_dict | tail -1 | cut -f1) B" \
    "$(du -bc "$built"/"$name"*.bin 2> /dev/null | tail -1 | cut -f1) B ($(cd "$built" && ls "$name"*.bin | tr '\n' ' '))"
}

report sorvan "$ours/sorvan.dict.yaml $ours/lua/sorvan_chars.lua" "$ours"
if [ -f "$shared/luna_pinyin.schema.yaml" ]; then
  report luna_pinyin "$shared/luna_pinyin.dict.yaml"
else
  echo "luna_pinyin: not installed (Debian rime-data-luna-pinyin); no comparison"
fi
