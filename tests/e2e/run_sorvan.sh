#!/bin/bash
# End-to-end checks of the sorvan program's command line and headless runner.
# Usage: run_sorvan.sh SORVAN WORKDIR CHECK [ADAPTER]
set -u
sorvan=$1
work=$2/$3${4:+_$4}
check=$3
adapter=${4:-}

fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$work" && mkdir -p "$work" || fail "cannot make $work"
cd "$work" || fail "cannot enter $work"

# Width and height from a PNG's IHDR chunk (bytes 16..23, big-endian).
png_size() {
  local b
  b=($(od -An -tu1 -j16 -N8 "$1")) || return 1
  echo "$(( (b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3] )) $(( (b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7] ))"
}

case $check in
  splash)
    case $adapter in
      cga) want="640 200" ;;
      ega) want="640 350" ;;
      hercules) want="720 348" ;;
      vga) want="640 480" ;;
      *) fail "unknown adapter $adapter" ;;
    esac
    printf '{shot s}{dump}' > keys.txt
    "$sorvan" --headless --adapter="$adapter" --data-dir=data --keys=keys.txt \
      --shots=shots > out.txt 2> err.txt
    status=$?
    [ "$status" = 3 ] || { cat err.txt >&2; fail "status $status at the splash screen, want 3"; }
    [ -f shots/s.png ] || fail "no shots/s.png"
    [ "$(head -c 8 shots/s.png | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
      fail "shots/s.png is not a PNG"
    got=$(png_size shots/s.png)
    [ "$got" = "$want" ] || fail "shot is $got, want $want"
    [ -d data ] || fail "--data-dir was not made"
    grep -q "^--- screen $want " out.txt || fail "no screen dump header: $(head -3 out.txt)"
    grep -q '按任意键继续' out.txt || fail "splash text not read off the screen"
    ;;
  help)
    "$sorvan" --help > out.txt 2> err.txt || fail "--help status $?"
    for opt in --adapter --data-dir --headless --keys --key-ms --shots --tone-log \
               --free-memory --renderer --help --version; do
      grep -q -- "$opt" out.txt || fail "--help does not list $opt"
    done
    ;;
  version)
    out=$("$sorvan" --version) || fail "--version status $?"
    [ "$out" = "sorvan 8.0.0" ] || fail "--version printed '$out'"
    ;;
  bad_option)
    for args in "--frobnicate" "--adapter=mda" "--key-ms=fast" "--headless=yes" \
                "--keys=x.txt" "--headless --keys=missing.txt" "--headless --keys=."; do
      # shellcheck disable=SC2086
      "$sorvan" $args > out.txt 2> err.txt
      status=$?
      [ "$status" = 2 ] || fail "'$args' gave status $status, want 2"
      [ -s err.txt ] || fail "'$args' gave no message"
    done
    ;;
  stream)
    # Keys from standard input: the dump comes out while the system waits.
    printf '{dump}' | "$sorvan" --headless --data-dir=data --keys=- > out.txt 2> err.txt
    status=$?
    [ "$status" = 3 ] || { cat err.txt >&2; fail "status $status, want 3"; }
    grep -q '^--- end ---$' out.txt || fail "no framed dump on standard output"
    ;;
  script_file)
    # A script file streams as standard input does; a broken one ends the
    # program before the run, naming the place; a pipe is read as it comes.
    printf 'ab\n  {Foo}' > bad.txt
    "$sorvan" --headless --data-dir=data --keys=bad.txt > out.txt 2> err.txt
    status=$?
    [ "$status" = 2 ] || fail "broken script gave status $status, want 2"
    grep -q 'key script bad.txt, line 2, column 3: unknown key {Foo}' err.txt ||
      fail "no place in the message: $(cat err.txt)"
    [ ! -e data ] || fail "the run started despite the broken script"
    "$sorvan" --headless --data-dir=data --keys=<(printf ' {dump}') > out.txt 2> err.txt
    status=$?
    [ "$status" = 3 ] || { cat err.txt >&2; fail "piped script gave status $status, want 3"; }
    grep -q '^--- end ---$' out.txt || fail "no dump from the piped script"
    ;;
  stream_fault)
    # A bad token on standard input: the keys before it are typed (the dump
    # shows the name entry after the splash key), then the run ends as with
    # a bad script file.
    printf 'x{dump}{Bogus}y' | "$sorvan" --headless --data-dir=data --keys=- > out.txt 2> err.txt
    status=$?
    [ "$status" = 2 ] || { cat err.txt >&2; fail "status $status, want 2"; }
    grep -q 'unknown key {Bogus}' err.txt || fail "the bad token was not reported: $(cat err.txt)"
    grep -q '新用户的姓名' out.txt || fail "the keys before the bad token were not typed"
    ;;
  fatal)
    # A fatal error after the log-in (the tutorial is no file): its message,
    # status 1, and the learner's record saved.
    mkdir -p data/help.hlp
    printf 'xAB{Enter}{Enter}{Enter}' > keys.txt
    "$sorvan" --headless --data-dir=data --keys=keys.txt > out.txt 2> err.txt
    status=$?
    [ "$status" = 1 ] || { cat err.txt >&2; fail "status $status, want 1"; }
    grep -q 'Error: cannot open file help.hlp' out.txt || fail "no message: $(cat out.txt)"
    [ "$(head -c 2 data/user.tst)" = AB ] || fail "the learner was not registered"
    ;;
  fill)
    # A new data directory gets the tutorial and the articles; a learner's own
    # copy stays as it is.
    built=$(dirname "$sorvan")/share/sorvan
    mkdir -p data && printf 'mine' > data/help.hlp
    "$sorvan" --headless --data-dir=data > out.txt 2> err.txt
    status=$?
    [ "$status" = 3 ] || { cat err.txt >&2; fail "status $status, want 3"; }
    [ "$(cat data/help.hlp)" = mine ] || fail "the learner's help.hlp was replaced"
    cmp -s data/testtext.txt "$built/testtext.txt" || fail "testtext.txt was not put in place"
    ;;
  long_paths)
    # Names longer than the system takes: a message and a bad-command-line
    # or failure status, never an abort.
    long=$PWD/$(printf 'a%.0s' {1..300})/$(printf 'b%.0s' {1..4100})
    for args in "--headless --data-dir=$long" "--headless --keys=/dev/null --shots=$long" \
                "report --data-dir=$long"; do
      # shellcheck disable=SC2086
      "$sorvan" $args > out.txt 2> err.txt
      status=$?
      [ "$status" = 1 ] || [ "$status" = 2 ] || fail "${args:0:30}...: status $status: $(head -c 300 err.txt)"
      grep -q 'File name too long' err.txt || fail "${args:0:30}...: no message: $(head -c 300 err.txt)"
    done
    ;;
  no_home)
    # Neither HOME nor XDG_DATA_HOME, and a user the password database does
    # not know: the records go to the current directory, which gets the
    # tutorial, and the learner is told where they went. Needs root to be
    # such a user.
    if [ "$(id -u)" != 0 ] || ! command -v setpriv > /dev/null; then
      echo "skipped: needs root and setpriv to run as a user without a password entry"
      exit 77
    fi
    uid=54321
    while getent passwd "$uid" > /dev/null; do uid=$((uid + 1)); done
    mkdir -p here && chown "$uid" here && chmod 755 "$PWD"
    (cd here && env -u HOME -u XDG_DATA_HOME setpriv --reuid="$uid" --regid="$uid" --clear-groups \
      "$sorvan" --headless --keys=- < /dev/null > ../out.txt 2> ../err.txt)
    status=$?
    [ "$status" = 3 ] || fail "status $status, want 3: $(cat err.txt)"
    grep -q "keeping the records in $PWD/here" err.txt || fail "not told where: $(cat err.txt)"
    [ -s here/help.hlp ] && [ -s here/testtext.txt ] || fail "no tutorial in the records' folder"
    ;;
  *) fail "unknown check $check" ;;
esac
echo "ok: $check $adapter"
