#!/bin/bash
# The installed program as a desktop user gets it: `cmake --install` into a
# fresh prefix, the files a desktop expects, and the installed program run
# without --data-dir working in the learner's lasting XDG data directory.
# Then the Debian package from the same install rules, installed with apt-get,
# run and removed again (as root with apt-get; otherwise only built).
# Usage: install_test.sh CMAKE CPACK BUILD_DIR WORK_DIR VERSION
set -u
cmake=$1
cpack=$2
build=$3
work=$4
version=$5

fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$work" && mkdir -p "$work" || fail "cannot make $work"
cd "$work" || fail "cannot enter $work"
prefix=$work/prefix

"$cmake" --install "$build" --prefix "$prefix" > install.log 2>&1 ||
  { cat install.log >&2; fail "cmake --install failed"; }

# --- the installed files
sorvan=$prefix/bin/sorvan
[ -x "$sorvan" ] || fail "no executable bin/sorvan"
for f in R-IDOZI.dat ssorvan.dat help.hlp testtext.txt; do
  [ -s "$prefix/share/sorvan/$f" ] || fail "share/sorvan/$f not installed"
  cmp -s "$prefix/share/sorvan/$f" "$build/share/sorvan/$f" ||
    fail "share/sorvan/$f differs from the built one"
done
cmp -s "$prefix/share/doc/sorvan/roots.svg" "$build/share/doc/sorvan/roots.svg" ||
  fail "the root chart share/doc/sorvan/roots.svg is not installed as built"
for f in sorvan.schema.yaml sorvan.dict.yaml lua/sorvan_keys.lua lua/sorvan_wildcard.lua lua/sorvan_pages.lua lua/sorvan_chars.lua; do
  cmp -s "$prefix/share/rime-data/$f" "$build/share/rime-data/$f" ||
    fail "the Rime schema's share/rime-data/$f is not installed as built"
done
man=$prefix/share/man/man1/sorvan.1
[ -s "$man" ] || fail "no man page share/man/man1/sorvan.1"
grep -q '^\.TH SORVAN 1 ' "$man" || fail "sorvan.1 has no .TH SORVAN 1 header"
grep -q "sorvan $version" "$man" || fail "sorvan.1 does not name version $version"
if command -v man > /dev/null; then
  LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l -Tutf8 -Z "$man" 2> man.log > /dev/null
  [ -s man.log ] && { cat man.log >&2; fail "the man page has formatting warnings"; }
fi

entry=$prefix/share/applications/sorvan.desktop
[ -s "$entry" ] || fail "no desktop entry share/applications/sorvan.desktop"
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$entry" > validate.log 2>&1 ||
    { cat validate.log >&2; fail "desktop-file-validate rejects sorvan.desktop"; }
  [ -s validate.log ] && { cat validate.log >&2; fail "desktop-file-validate warns"; }
else
  fail "desktop-file-validate not installed (Debian: desktop-file-utils)"
fi
key() { sed -n "s/^$1=//p" "$entry" | head -1; }
case ";$(key Categories);" in
  *";Education;"*) ;;
  *) fail "desktop entry categories '$(key Categories)' lack Education" ;;
esac
[ "$(key Exec | cut -d' ' -f1)" = sorvan ] || fail "desktop entry runs '$(key Exec)', not sorvan"
icon=$(key Icon)
found=$(find "$prefix/share/icons" -name "$icon.svg" -o -name "$icon.png" 2> /dev/null | head -1)
[ -n "$found" ] || fail "no icon named '$icon' under share/icons"
case $found in
  "$prefix"/share/icons/hicolor/*/apps/*) ;;
  *) fail "icon $found is not in the hicolor theme's apps folder" ;;
esac

# --- the command line
"$sorvan" --help > help.txt 2>&1 || fail "--help ended with status $?"
for opt in --adapter --data-dir --headless --keys --key-ms --shots --tone-log \
           --free-memory --help --version; do
  grep -q -- "$opt" help.txt || fail "--help does not list $opt"
  grep -q -- "$(printf '%s' "$opt" | sed 's/-/\\\\-/g')" "$man" || fail "the man page does not list $opt"
done
out=$("$sorvan" --version 2>&1) || fail "--version ended with status $?"
[ "$out" = "sorvan $version" ] || fail "--version printed '$out', want 'sorvan $version'"

# --- the installed program, started with no --data-dir
# Registers AB, then leaves by the menu's exit command (the seventh head).
printf ' AB{Enter}{Right}{Right}{Right}{Right}{Right}{Right}{Enter}' > register.keys
printf ' {dump}' > login.keys
run() {  # run NAME KEYS: the installed program, headless, in a clean environment
  local name=$1 keys=$2
  shift 2
  (cd "$work/cwd" && env -i PATH=/usr/bin:/bin "$@" "$sorvan" --headless --keys="$work/$keys") \
    > "$name.out" 2> "$name.err"
}
filled() {  # filled DIR: made and given the installed tutorial and articles
  [ -d "$1" ] || fail "$1 was not made"
  for f in help.hlp testtext.txt; do
    cmp -s "$1/$f" "$prefix/share/sorvan/$f" || fail "$1/$f is not the installed $f"
  done
}

mkdir -p home cwd

# --- one version everywhere: the project's, as --version prints it, the man
# page's header names it, the splash shows it and the tutorial states it
printf '{dump}' > splash.keys
run splash splash.keys HOME="$work/splash_home"
status=$?
[ "$status" = 3 ] || { cat splash.err >&2; fail "the splash gave status $status, want 3 (waiting)"; }
grep -q '^[0-9]* [0-9]* Sorvan 学 园$' splash.out || fail "no splash title in: $(cat splash.out)"
agree() {  # agree WHAT VERSION
  [ "$2" = "$version" ] || fail "$1 names version '$2', the project's is $version"
}
agree "--version" "${out#sorvan }"
agree "the man page's .TH line" \
  "$(sed -n 's/^\.TH SORVAN 1 "[^"]*" "sorvan \([^"]*\)" .*/\1/p' "$man")"
agree "the splash" "$(sed -n 's/^[0-9]* [0-9]* V\([^ ]*\)$/\1/p' splash.out)"
agree "the tutorial" "$(iconv -f GB2312 -t UTF-8 "$prefix/share/sorvan/help.hlp" |
  sed -n 's/^#8 *Sorvan 学园  版本 \([^ ]*\)\r$/\1/p')"

run first register.keys HOME="$work/home" XDG_DATA_HOME="$work/xdg"
status=$?
[ "$status" = 0 ] || { cat first.err >&2; fail "registering and exiting gave status $status"; }
filled "$work/xdg/sorvan"
[ -s "$work/xdg/sorvan/user.tst" ] || fail "user.tst not written in \$XDG_DATA_HOME/sorvan"
[ -e "$work/home/.local/share/sorvan" ] && fail "with XDG_DATA_HOME set, ~/.local/share/sorvan was made"

# After an upgrade (installed again over the old one) the next start finds
# the learner, and a tutorial the learner edited stays.
printf 'my own notes\r\n' > "$work/xdg/sorvan/help.hlp"
cp "$work/xdg/sorvan/user.tst" user.before
"$cmake" --install "$build" --prefix "$prefix" > reinstall.log 2>&1 ||
  { cat reinstall.log >&2; fail "installing again failed"; }
# The learner is told once, after the splash, that the new tutorial is
# beside their own; a key, and the log-in list follows.
printf '  {dump}' > upgraded.keys
run second upgraded.keys HOME="$work/home" XDG_DATA_HOME="$work/xdg"
grep -q '^Warning: help.hlp was changed here, the new one is help.hlp.new!$' second.out ||
  fail "the second start does not say where the new tutorial is: $(cat second.out)"
grep -q '^[0-9]* [0-9]* AB$' second.out || fail "the second start does not list AB: $(cat second.out)"
[ "$(cat "$work/xdg/sorvan/help.hlp")" = "$(printf 'my own notes\r\n')" ] ||
  fail "the learner's help.hlp was overwritten"
cmp -s user.before "$work/xdg/sorvan/user.tst" || fail "user.tst changed by a start that only looked"
run third login.keys HOME="$work/home" XDG_DATA_HOME="$work/xdg"
grep -q 'Warning' third.out && fail "the third start says again what was said once: $(cat third.out)"
grep -q '^[0-9]* [0-9]* AB$' third.out || fail "the third start does not list AB: $(cat third.out)"

# Without XDG_DATA_HOME, or with a relative one (which XDG says to ignore),
# the records go to ~/.local/share/sorvan.
for xdg in unset relative; do
  rm -rf "$work/home" && mkdir -p "$work/home"
  if [ $xdg = unset ]; then
    run home_$xdg register.keys HOME="$work/home"
  else
    run home_$xdg register.keys HOME="$work/home" XDG_DATA_HOME=rel/xdg
  fi
  status=$?
  [ "$status" = 0 ] || { cat home_$xdg.err >&2; fail "XDG_DATA_HOME $xdg: status $status"; }
  filled "$work/home/.local/share/sorvan"
  [ -s "$work/home/.local/share/sorvan/user.tst" ] ||
    fail "XDG_DATA_HOME $xdg: user.tst not in ~/.local/share/sorvan"
done
[ -e "$work/cwd/rel" ] && fail "a relative XDG_DATA_HOME was used"

# --- the Debian package
command -v dpkg-shlibdeps > /dev/null || fail "dpkg-shlibdeps not installed (Debian: dpkg-dev)"
"$cpack" -G DEB -B "$work/deb" --config "$build/CPackConfig.cmake" > cpack.log 2>&1 ||
  { cat cpack.log >&2; fail "cpack -G DEB failed"; }
deb=$(ls "$work"/deb/sorvan_*.deb 2> /dev/null)
[ -f "$deb" ] || fail "cpack made no sorvan_*.deb"
field() { dpkg-deb -f "$deb" "$1"; }
agree "the package" "$(field Version)"
[ "$(field Section)" = education ] || fail "the package's section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "the package names no maintainer"
[ -n "$(field Description)" ] || fail "the package has no description"
[ "$(field Recommends)" = "librime-plugin-lua, fcitx5-rime | ibus-rime" ] ||
  fail "Recommends is '$(field Recommends)'"
dpkg-deb -c "$deb" | grep -q '/usr/share/rime-data/sorvan.schema.yaml$' ||
  fail "the .deb lacks /usr/share/rime-data/sorvan.schema.yaml"
# dpkg-shlibdeps names the libraries the program links.
case ", $(field Depends)" in
  *", libc6 "*", libsdl2-2.0-0 "*) ;;
  *) fail "Depends lacks libc6 or libsdl2-2.0-0: '$(field Depends)'" ;;
esac

# Set while this run has the package installed; a run killed then leaves it.
deb_mark=/run/lock/sorvan-deb-test.installed
deb_remove() { dpkg --purge sorvan > /dev/null 2>&1; rm -f "$deb_mark"; }

deb_install_test() {
  # The package database is the machine's: one test run at a time, whichever
  # build it comes from (ctest's RESOURCE_LOCK orders only the tests of one run).
  exec 9> /run/lock/sorvan-deb-test.lock || fail "cannot open the lock in /run/lock"
  flock -w 240 9 || fail "another test run held the package lock for 4 minutes"
  [ -e "$deb_mark" ] && deb_remove
  if dpkg-query -W sorvan > /dev/null 2>&1; then
    echo "SKIP: the .deb is not installed: a sorvan package is on this machine already"
    return
  fi
  local apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=120)
  (cd "$work/deb" && "${apt[@]}" install -s ./sorvan_*.deb) > apt-simulate.log 2>&1 ||
    { cat apt-simulate.log >&2; fail "apt-get install -s ./sorvan_*.deb failed"; }
  # Only sorvan itself, so that removing it leaves the machine as it was.
  local adds
  adds=$(sed -n 's/^Inst \([^ ]*\) .*/\1/p' apt-simulate.log | tr '\n' ' ')
  if [ "$adds" != "sorvan " ]; then
    echo "SKIP: the .deb is not installed: apt-get would also install $adds"
    return
  fi

  touch "$deb_mark"
  trap deb_remove EXIT
  trap 'exit 1' HUP INT TERM
  (cd "$work/deb" && "${apt[@]}" install -y ./sorvan_*.deb) > apt-install.log 2>&1 ||
    { cat apt-install.log >&2; fail "apt-get install ./sorvan_*.deb failed"; }
  local listed f
  listed=$(dpkg -L sorvan)
  for f in /usr/bin/sorvan /usr/share/man/man1/sorvan.1 /usr/share/applications/sorvan.desktop \
           /usr/share/icons/hicolor/scalable/apps/sorvan.svg /usr/share/sorvan/R-IDOZI.dat \
           /usr/share/sorvan/ssorvan.dat /usr/share/sorvan/help.hlp /usr/share/sorvan/testtext.txt; do
    grep -qx "$f" <<< "$listed" || fail "dpkg -L sorvan does not list $f"
  done
  mkdir -p "$work/deb_home"
  (cd "$work/cwd" && env -i PATH=/usr/bin:/bin HOME="$work/deb_home" /usr/bin/sorvan --headless \
     --keys="$work/splash.keys") > deb_splash.out 2> deb_splash.err
  local status=$?
  [ "$status" = 3 ] || { cat deb_splash.err >&2; fail "/usr/bin/sorvan at the splash: status $status"; }
  grep -q '^[0-9]* [0-9]* Sorvan 学 园$' deb_splash.out || fail "/usr/bin/sorvan shows no splash title"
  agree "/usr/bin/sorvan's splash" "$(sed -n 's/^[0-9]* [0-9]* V\([^ ]*\)$/\1/p' deb_splash.out)"
  filled "$work/deb_home/.local/share/sorvan"

  "${apt[@]}" remove -y sorvan > apt-remove.log 2>&1 ||
    { cat apt-remove.log >&2; fail "apt-get remove sorvan failed"; }
  dpkg-query -W sorvan > /dev/null 2>&1 && fail "sorvan is still known to dpkg after its removal"
  [ -e /usr/bin/sorvan ] && fail "/usr/bin/sorvan is left after the removal"
  rm -f "$deb_mark"
  trap - EXIT
  echo "ok: the .deb installed with apt-get, listed by dpkg -L, run and removed"
}
if [ "$(id -u)" != 0 ]; then
  echo "SKIP: the .deb is built but not installed: that needs root"
elif ! command -v apt-get > /dev/null; then
  echo "SKIP: the .deb is built but not installed: there is no apt-get"
else
  deb_install_test
fi

echo "ok: installed files, desktop entry, icon, man page, --help, one version everywhere, XDG data directory, the .deb"
