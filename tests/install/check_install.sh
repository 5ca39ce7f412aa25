#!/usr/bin/env bash
# Installs the build into a fresh prefix and packs it as a Debian package, then checks the results
# the way a desktop and a user meet them: the files a desktop looks for, the desktop entry and the
# file type as the desktop's own tools judge them, and the installed and the unpacked programs
# running on a sample file and keeping their files where an installed copy must.
# usage: check_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
sample=$source/examples/sample.kra
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The first cell of the sample, as utamark-cli prints it.
first_cell=$'1\t[00:01:00]\tあ'

cli_runs_on_sample() { # CLI
  local out
  out=$("$1" cells "$sample") || fail "$1 cells exited with $?"
  [ "$(head -n 1 <<<"$out")" = "$first_cell" ] || fail "$1 cells printed: $(head -n 1 <<<"$out")"
}

# libmpv and FFmpeg live in the playback and decoding modules, which a copy finds beside itself:
# the editor links none of them, and the command-line tool decodes sound through its own copy's
# decoding module.
tone=$tmp/tone.wav
ffmpeg -hide_banner -loglevel error -f lavfi -i sine=frequency=440:duration=0.5 "$tone" ||
  fail "ffmpeg could not make $tone"
media_module_works() { # ROOT (the prefix holding bin/)
  local module out
  for module in libutamark-playback.so libutamark-decoding.so; do
    [ -n "$(find "$1" -name "$module")" ] || fail "no $module under $1"
  done
  ! ldd "$1/bin/utamark" | grep -E 'lib(mpv|avcodec|avformat)' || fail "$1/bin/utamark links the engine"
  out=$("$1/bin/utamark-cli" peaks "$tone") || fail "$1/bin/utamark-cli peaks exited with $?"
  [ "$(wc -l <<<"$out")" -ge 40 ] || fail "$1/bin/utamark-cli peaks printed: $(head -n 3 <<<"$out")"
}

prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/utamark bin/utamark-cli \
  share/applications/utamark.desktop share/mime/packages/utamark.xml \
  share/icons/hicolor/scalable/apps/utamark.svg share/man/man1/utamark-cli.1.gz; do
  [ -s "$prefix/$f" ] || fail "not installed: $f"
done
[ -d "$prefix/share/utamark/help" ] || fail "not installed: share/utamark/help"
for size in 16 22 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/utamark.png
  [ -s "$png" ] || fail "not installed: $png"
  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "$png is ${w}x$h"
done
if [ -d "$source/help" ]; then
  diff -r "$source/help" "$prefix/share/utamark/help" >/dev/null || fail "help pages differ"
fi

desktop-file-validate "$prefix/share/applications/utamark.desktop" || fail "desktop entry"
grep -qx 'Exec=utamark %f' "$prefix/share/applications/utamark.desktop" || fail "Exec line"
xmllint --noout "$prefix/share/mime/packages/utamark.xml" || fail "MIME package is not well-formed"

# The desktop's file-type database must take the package without a word and know ".kra" by it.
mkdir -p "$tmp/mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$prefix/share/mime/packages/utamark.xml" \
  "$tmp/mime/packages/"
XDG_DATA_HOME=$tmp XDG_DATA_DIRS=$tmp update-mime-database "$tmp/mime" >"$tmp/mime.log" 2>&1 || fail "update-mime-database: $(cat "$tmp/mime.log")"
[ ! -s "$tmp/mime.log" ] || fail "update-mime-database: $(cat "$tmp/mime.log")"
grep -q '^50:text/x-kra:\*\.kra$' "$tmp/mime/globs2" || fail "no glob for .kra"
grep -q 'text/x-kra' "$tmp/mime/magic" || fail "no magic for .kra"
grep -q 'MimeType=.*text/x-kra;' "$prefix/share/applications/utamark.desktop" || fail "no handler"
# Krita's images also end in ".kra": a desktop tells them apart by content.
printf '[00:01:00]あ\r\n' >"$tmp/song.kra"
printf 'あいう\r\n' >"$tmp/untagged.kra"
python3 -c 'import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_STORED) as z:
    z.writestr("mimetype", "application/x-krita")' "$tmp/image.kra"
for f in song:text/x-kra untagged:text/x-kra image:application/x-krita; do
  type=$(XDG_DATA_DIRS=$tmp XDG_DATA_HOME=$tmp/none gio info -a standard::content-type \
    "$tmp/${f%%:*}.kra" | sed -n 's/.*standard::content-type: //p')
  [ "$type" = "${f#*:}" ] || fail "${f%%:*}.kra is taken for $type"
done

# Installed, the programs keep their files in the user's folders and find the help in share/.
home=$tmp/home
paths=$(HOME=$home XDG_CONFIG_HOME=$home/config XDG_STATE_HOME=$home/state \
  "$prefix/bin/utamark-cli" paths) || fail "utamark-cli paths exited with $?"
expected=$(printf 'settings\t%s\nhelp\t%s\nrecent\t%s' "$home/config/utamark/utamark.ini" \
  "$prefix/share/utamark/help" "$home/state/utamark/recent-files")
[ "$paths" = "$expected" ] || fail "installed paths:
$paths
expected:
$expected"
[ ! -e "$prefix/bin/utamark.ini" ] || fail "settings written beside the installed program"
cli_runs_on_sample "$prefix/bin/utamark-cli"
media_module_works "$prefix"

# The Debian package: its dependencies and its programs.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/pack" \
  -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >"$tmp/cpack.log" 2>&1 || fail "cpack: $(cat "$tmp/cpack.log")"
deb=$(find "$tmp/pack" -maxdepth 1 -name 'utamark_*.deb')
[ -n "$deb" ] || fail "no package in $tmp/pack"
depends=$(dpkg-deb -f "$deb" Depends)
for p in libmpv2 libqt6widgets6 libqt6gui6 libqt6core6 libicu72 'fonts-ipafont-gothic | fonts-noto-cjk' shared-mime-info; do
  grep -qF "$p" <<<"$depends" || fail "package does not depend on $p: $depends"
done
contents=$(dpkg-deb -c "$deb")
grep -q '\./usr/share/applications/utamark.desktop$' <<<"$contents" || fail "package lacks the desktop entry"
dpkg-deb -x "$deb" "$tmp/root"
cli_runs_on_sample "$tmp/root/usr/bin/utamark-cli"
media_module_works "$tmp/root/usr"
[ -x "$tmp/root/usr/bin/utamark" ] || fail "package lacks the editor"
echo "install tree and package checked: $deb"
