#!/bin/bash
# Usage: i18n_test.sh help SORVAN WORK | man PAGE WORK | installed CMAKE WORK BUILD
set -u
check=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
skipped=77
# The checks read Chinese text; the program gets its own LANG (in_lang).
export LC_ALL=C.UTF-8

has_zh_locale() { locale -a 2> /dev/null | grep -qix 'zh_CN\.utf-\?8'; }
# The program under a given LANG, nothing else of the caller's locale.
in_lang() { local lang=$1; shift; env -u LC_ALL -u LC_MESSAGES -u LC_CTYPE -u LANGUAGE LANG="$lang" "$@"; }

# help SORVAN: every line of the Chinese help differs from the English one,
# so no entry was left untranslated, and each option line holds Chinese.
check_help() {
  local sorvan=$1 words
  for words in "--help" "report --help"; do
    # shellcheck disable=SC2086
    in_lang C "$sorvan" $words > en.txt 2>&1 || fail "sorvan $words: status $? under LANG=C"
    # shellcheck disable=SC2086
    in_lang zh_CN.UTF-8 "$sorvan" $words > zh.txt 2>&1 || fail "sorvan $words: status $? under zh_CN"
    grep -q '^Usage: sorvan' en.txt || fail "sorvan $words under LANG=C is not English: $(head -1 en.txt)"
    grep -q '^用法：sorvan' zh.txt || fail "sorvan $words under zh_CN is not Chinese: $(head -1 zh.txt)"
    local same
    same=$(grep -vxF '' en.txt | grep -xF -f - zh.txt)
    [ -z "$same" ] || fail "sorvan $words: left in English under zh_CN (po/zh_CN.po lacks it):
$same"
    grep -- '^  -' zh.txt | grep -v '[一-龥]' && fail "sorvan $words: option lines without Chinese"
    grep -q -- '--data-dir' zh.txt || fail "sorvan $words under zh_CN lost the option names"
  done
  # What the report says once the page is written.
  in_lang zh_CN.UTF-8 "$sorvan" report --data-dir=data > report.txt 2>&1 ||
    fail "sorvan report: status $?: $(cat report.txt)"
  grep -q "^报告已写到 $PWD/data/report.html" report.txt || fail "the report's message is not Chinese: $(cat report.txt)"
}

# man PAGE: formats without a warning at the widths man uses, and reads as Chinese.
check_man() {
  local page=$1 width
  [ -s "$page" ] || fail "no Chinese man page $page"
  grep -q '^\.TH SORVAN 1 .*"sorvan [0-9.]*"' "$page" || fail "$page has no .TH SORVAN 1 with a version"
  for width in 80 60 120; do
    LC_ALL=C.UTF-8 MANWIDTH=$width man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2> man.log > /dev/null
    [ -s man.log ] && { cat man.log >&2; fail "the Chinese man page warns at width $width"; }
  done
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2> /dev/null > man.txt
  for heading in 名称 概要 学习编码 练习报告 退出状态; do
    grep -q "^$heading" man.txt || fail "the Chinese man page has no section $heading"
  done
}

# installed CMAKE BUILD: the messages and the man page go where gettext and
# man look, and the installed program finds its catalog there.
check_installed() {
  local cmake=$1 build=$2 prefix=$PWD/prefix
  "$cmake" --install "$build" --prefix "$prefix" > install.log 2>&1 || { cat install.log >&2; fail "cmake --install failed"; }
  for f in share/locale/zh_CN/LC_MESSAGES/sorvan.mo share/man/zh_CN/man1/sorvan.1 \
           share/sorvan/splits.tsv share/sorvan/roots.tsv; do
    [ -s "$prefix/$f" ] || fail "$f not installed"
  done
  cmp -s "$prefix/share/man/zh_CN/man1/sorvan.1" "$build/share/man/zh_CN/man1/sorvan.1" ||
    fail "the installed Chinese man page is not the built one"
  has_zh_locale || { echo "SKIP: no zh_CN.UTF-8 locale, the installed --help is not run"; exit $skipped; }
  in_lang zh_CN.UTF-8 "$prefix/bin/sorvan" --help > zh.txt 2>&1 || fail "installed --help: status $?"
  grep -q '^用法：sorvan' zh.txt || fail "the installed program does not find its Chinese messages: $(head -1 zh.txt)"
}

case $check in
  help | man | installed) work=$3/$check ;;
  *) fail "unknown check $check" ;;
esac
rm -rf "$work" && mkdir -p "$work" && cd "$work" || fail "cannot make $work"
case $check in
  help)
    has_zh_locale || { echo "SKIP: no zh_CN.UTF-8 locale (scripts/setup makes it as root)"; exit $skipped; }
    check_help "$2" ;;
  man) check_man "$2" ;;
  installed) check_installed "$2" "$4" ;;
esac
echo "ok: $check"
