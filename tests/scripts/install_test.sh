#!/usr/bin/env bash
# Installs the build into a temporary prefix and starts the installed program from there.
# usage: install_test.sh BUILD_DIR
set -u
build=$1
fail=0
prefix=$(mktemp -d); trap 'rm -rf "$prefix"' EXIT
check() { # check NAME CONDITION...
  local name=$1; shift
  if ! "$@"; then echo "FAIL $name"; fail=1; fi
}

cmake --install "$build" --prefix "$prefix" > "$prefix/install.log" 2>&1 || { cat "$prefix/install.log"; exit 1; }
for file in bin/corvane bin/corvane-cli share/applications/corvane.desktop share/mime/packages/corvane.xml \
            share/icons/hicolor/16x16/apps/corvane.png share/icons/hicolor/48x48/apps/corvane.png \
            share/icons/hicolor/256x256/apps/corvane.png share/icons/hicolor/scalable/apps/corvane.svg \
            share/doc/corvane/help/Getting_started.html; do
  check "installed $file" test -s "$prefix/$file"
done
check "desktop entry opens MIDI and karaoke files" grep -qx 'MimeType=audio/midi;audio/x-midi;' "$prefix/share/applications/corvane.desktop"
check "karaoke files are MIDI files" grep -q '<glob pattern="\*.kar"/>' "$prefix/share/mime/packages/corvane.xml"
if command -v desktop-file-validate > /dev/null; then
  check "desktop entry is valid" desktop-file-validate "$prefix/share/applications/corvane.desktop"
fi

# The installed programs run on their own: nothing of the source or build tree is needed.
song="$prefix/song.kar"
printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\0\15\0\220\74\100\140\200\74\0\0\377\57\0' > "$song"
check "installed corvane-cli reads a song" bash -c "'$prefix/bin/corvane-cli' dump '$song' | grep -q '^header division=96'"
check "installed corvane explains its arguments" bash -c "QT_QPA_PLATFORM=offscreen '$prefix/bin/corvane' --help | grep -q song"
mkdir -p "$prefix/home"
HOME="$prefix/home" XDG_CONFIG_HOME= QT_QPA_PLATFORM=offscreen timeout 8 "$prefix/bin/corvane" "$song" \
  > "$prefix/run.log" 2>&1
status=$?
check "installed corvane keeps running until it is closed (status $status)" test "$status" = 124
check "installed corvane puts its files into the configuration folder" test -s "$prefix/home/.config/corvane/patches.ini"
[[ $fail == 0 ]] || cat "$prefix/run.log"
exit $fail
