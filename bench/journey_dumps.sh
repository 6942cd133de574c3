#!/bin/bash
# Runs the four learner journeys as ctest does (tests/e2e/journey_test.py) and
# keeps every screen the driver read, so two trees can be compared screen by
# screen:
#
#   bench/journey_dumps.sh OUT [BUILD]     BUILD defaults to build/
#   diff -r OUT-before OUT-after
#
# OUT/ADAPTER/ holds run-N.out, the whole standard output of the N-th start
# of the program, and NNN.txt, its dumps one by one in the order they were read.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { echo "usage: $0 OUT [BUILD]" >&2; exit 2; }
out=$1
build=${2:-$root/build}
case $build in /*) ;; *) build=$PWD/$build ;; esac
for f in "$build/sorvan" "$build/tools/sorvan-table/sorvan-table" "$build/share/sorvan/ssorvan.dat"; do
  [ -e "$f" ] || { echo "$0: $f is missing; build first (scripts/build)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The driver starts this in place of the program: the program's output goes
# on to the driver and into the next run-N.out.
cat > "$work/sorvan" <<EOF
#!/bin/bash
set -o pipefail
n=\$(( \$(ls "\$JOURNEY_DUMPS" | grep -c '^run-') + 1 ))
"$build/sorvan" "\$@" | tee "\$JOURNEY_DUMPS/run-\$n.out"
EOF
chmod +x "$work/sorvan"

rm -rf "$out"
status=0
for adapter in cga ega hercules vga; do
  mkdir -p "$out/$adapter"
  if ! JOURNEY_DUMPS=$out/$adapter SORVAN=$work/sorvan \
      SORVAN_TABLE_TOOL=$build/tools/sorvan-table/sorvan-table SORVAN_DATA=$build/share/sorvan \
      SORVAN_WORK=$work/journeys python3 "$root/tests/e2e/journey_test.py" \
      "JourneyTest.test_$adapter"; then
    echo "$0: the journey on $adapter failed; its dumps so far are kept" >&2
    status=1
  fi
  ls "$out/$adapter"/run-*.out | sort -V | xargs cat | awk -v dir="$out/$adapter" '
    /^--- screen / { n++; file = sprintf("%s/%03d.txt", dir, n) }
    file != "" { print > file }
    /^--- end ---$/ { close(file); file = "" }'
  echo "$adapter: $(ls "$out/$adapter" | grep -c '^[0-9]*\.txt$') dumps"
done
exit $status
