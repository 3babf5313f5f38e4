#!/usr/bin/env bash
# corvane-cli as a script meets it: output, messages and exit statuses.
set -u
fail=0
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
expect() { # expect NAME EXPECTED ACTUAL
  if [[ "$2" != "$3" ]]; then echo "FAIL $1"; echo "  expected: $2"; echo "  actual:   $3"; fail=1; fi
}
run() { # run ARGS...: sets out, err, status
  "$CLI" "$@" > "$tmp/out" 2> "$tmp/err"; status=$?
  out=$(cat "$tmp/out"); err=$(cat "$tmp/err")
}

# One track: a note, a lyric with a quote, a backslash mark, a carriage return and an accented byte.
printf 'MThd\0\0\0\6\0\0\0\1\0\140' > "$tmp/song.kar"
printf 'MTrk\0\0\0\30' >> "$tmp/song.kar"
printf '\0\220\74\100' >> "$tmp/song.kar"                 # note-on C4
printf '\0\377\5\7"Ca\\f\351\r' >> "$tmp/song.kar"  # lyric "Ca\f<e9><CR>
printf '\140\377\5\1a' >> "$tmp/song.kar"                # lyric a, 96 ticks later
printf '\0\377\57\0' >> "$tmp/song.kar"

run dump "$tmp/song.kar"
expect "dump status" 0 "$status"
expect "dump output" 'header division=96 beatsPerBar=4 beatUnit=4 tempoBpm=120 fileFormat=0 trackCount=1
100 0 144 60 64 1 104 ""
101 0 5 0 0 1 0 "\"Ca\\f\xE9"
102 0 5 0 0 1 0 "\x0D"
103 96 5 0 0 1 0 "a"
104 96 144 60 0 1 100 ""' "$out"
expect "dump says nothing" "" "$err"

run dump --text-type 1 "$tmp/song.kar"
expect "text type 1 drops lyric events" 'header division=96 beatsPerBar=4 beatUnit=4 tempoBpm=120 fileFormat=0 trackCount=1
100 0 144 60 64 1 103 ""
103 96 144 60 0 1 100 ""' "$out"

run write "$tmp/song.kar" "$tmp/copy.kar"
expect "write status" 0 "$status"
# Record numbers differ (the closing note-off is a file event now); the contents do not.
contents() { "$CLI" dump "$1" | cut -d' ' -f2-6,8-; }
first=$(contents "$tmp/song.kar"); second=$(contents "$tmp/copy.kar")
expect "a written song reads back the same" "$first" "$second"
run write "$tmp/song.kar" "$tmp/copy.kar"
expect "write replaces without asking" "0:" "$status:$err"

run dump "$tmp/missing.kar"
expect "missing file" "1::" "$status:$out:$err"

printf 'RIFF0000RMID' > "$tmp/riff.mid"
run dump "$tmp/riff.mid"
expect "not a MIDI file" "1::$tmp/riff.mid is not a standard midifile." "$status:$out:$err"

head -c 30 "$tmp/song.kar" > "$tmp/cut.kar"
run dump "$tmp/cut.kar"
expect "damaged file status" 0 "$status"
expect "damaged file keeps the complete note" 'header division=96 beatsPerBar=4 beatUnit=4 tempoBpm=120 fileFormat=0 trackCount=1
100 0 144 60 64 1 101 ""
101 0 144 60 0 1 100 ""' "$out"
expect "damaged file message" "$tmp/cut.kar is damaged: the file ends before its data does. The song holds what was read before the end." "$err"

# Every load failure but a missing file gives a message; a looked-up name loads the file found.
mkdir "$tmp/folder.kar"; mkfifo "$tmp/pipe.kar"; truncate -s 1T "$tmp/huge.kar"
while IFS='|' read -r name expected; do
  run dump "$name"
  expect "load of '$name'" "$expected" "$status:$err"
done <<EOF
$tmp/folder.kar|1:$tmp/folder.kar is a folder, not a file.
$tmp/pipe.kar|1:$tmp/pipe.kar is not a regular file.
|1:No file name was given.
  |1:No file name was given.
$tmp/missing.kar|1:
$tmp/s?ng.*|0:
  $tmp/song.kar  |0:
EOF
run dump "$tmp/huge.kar"
expect "a file too large for the memory is refused" "1:$tmp/huge.kar is too large to load" "$status:${err%%:*}"
run write "$tmp/so*.kar" "$tmp/found.kar"
expect "write of a pattern" "0:" "$status:$err"
expect "the pattern's file is the one written" "$(contents "$tmp/song.kar")" "$(contents "$tmp/found.kar")"

# A long system-exclusive event is printed whole, in hex text.
{ printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\1\206\251\0\360\206\215\040'; head -c 100000 /dev/zero; printf '\0\377\57\0'; } > "$tmp/sysex.mid"
run dump "$tmp/sysex.mid"
expect "long sysex line" "100 0 99 0 0 1 0 \"F0 $(printf '00 %.0s' $(seq 100000))\"" "$(sed -n 2p "$tmp/out")"

for args in "" "dump" "dump a b" "dump --text-type 3 x" "dump --text-type" "write a" "play x" "dump --bogus x"; do
  # shellcheck disable=SC2086
  run $args
  expect "usage error for '$args'" 2 "$status"
done

run write "$tmp/song.kar" "$tmp/no/such/folder/x.kar"
expect "failed write status" 1 "$status"

# Tapping: presses at given times put the lyrics in as Ctrl presses would.
printf 'Ca a\r\n' > "$tmp/lyrics.txt"
run tap --mode words --lyrics "$tmp/lyrics.txt" --at 0,500 "$tmp/song.kar" "$tmp/tapped.kar"
expect "tap status" "0:" "$status:$err"
run dump "$tmp/tapped.kar"
expect "tapped lyrics" 2 "$(grep -c '^[0-9]* 0 5 0 0 1 0 "Ca \|"a "' <<<"$out")"
for args in "tap --lyrics $tmp/lyrics.txt --at 1 $tmp/song.kar $tmp/t.kar" \
            "tap --mode words --at 1 $tmp/song.kar $tmp/t.kar" \
            "tap --mode words --lyrics $tmp/lyrics.txt --at 5,3 $tmp/song.kar $tmp/t.kar" \
            "tap --mode words --lyrics $tmp/lyrics.txt --at 1,x $tmp/song.kar $tmp/t.kar" \
            "tap --mode words --lyrics $tmp/lyrics.txt --at 1 --caret -1 $tmp/song.kar $tmp/t.kar"; do
  # shellcheck disable=SC2086
  run $args
  expect "usage error for '$args'" 2 "$status"
done
run tap --mode words --lyrics "$tmp/none.txt" --at 1 "$tmp/song.kar" "$tmp/t.kar"
expect "tap without its lyrics file" "1:$tmp/none.txt could not be opened: No such file or directory" "$status:$err"

# extract prints the editor text as Save textfile writes it: Windows-1252 bytes, nothing added.
run extract --mode words "$tmp/song.kar"
expect "extract words" '0:22 43 61 5c 66 e9 0d 0a 61' "$status:$(od -An -tx1 -v "$tmp/out" | xargs)"
for args in "extract $tmp/song.kar" "extract --mode verses $tmp/song.kar" "extract --mode words" \
            "extract --mode words $tmp/song.kar $tmp/song.kar" "extract --text-type 3 --mode words $tmp/song.kar"; do
  # shellcheck disable=SC2086
  run $args
  expect "usage error for '$args'" 2 "$status"
done
run extract --mode chords "$tmp/none.kar"
expect "extract of a missing file" "1:" "$status:$out"

# Text encodings: a UTF-8 lyric "Hölle" and a Shift-JIS lyric "さくら".
printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\0\22\0\377\5\3H\303\266\0\377\5\3lle\0\377\57\0' > "$tmp/utf8.kar"
printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\0\16\0\377\5\6\202\263\202\255\202\347\0\377\57\0' > "$tmp/sjis.kar"
# A line of Shift-JIS lyrics: "さくら さくら 野山も里も 見わたす限り".
sjis='\202\263\202\255\202\347 \202\263\202\255\202\347 \226\354\216\122\202\340\227\242\202\340 \214\251\202\355\202\275\202\267\214\300\202\350'
printf "MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\0\55\0\377\5\45$sjis\0\377\57\0" > "$tmp/sjis-line.kar"
run dump --show-encoding "$tmp/utf8.kar"
expect "dump shows the detected encoding" 'header division=96 beatsPerBar=4 beatUnit=4 tempoBpm=120 fileFormat=0 trackCount=1 encoding=UTF-8' "$(head -1 "$tmp/out")"
run dump --show-encoding --encoding koi8-r "$tmp/utf8.kar"
expect "dump shows the chosen encoding" 'trackCount=1 encoding=KOI8-R' "$(head -1 "$tmp/out" | grep -o 'trackCount.*')"
run dump --show-encoding "$tmp/song.kar"
expect "a Windows-1252 song" 'encoding=Windows-1252' "$(head -1 "$tmp/out" | grep -o 'encoding.*')"
# (Extract joins the two syllables of one word with "-"; a byte that is not UTF-8 is written back
# as it was.)
for c in "utf8.kar:auto:48 c3 b6 2d 6c 6c 65" "utf8.kar:Windows-1252:48 c3 b6 2d 6c 6c 65" \
         "sjis.kar:Shift-JIS:82 b3 82 ad 82 e7" "song.kar:UTF-8:22 43 61 5c 66 e9 0d 0a 61"; do
  IFS=: read -r file encoding bytes <<< "$c"
  run extract --encoding "$encoding" --mode words "$tmp/$file"
  expect "extract --encoding $encoding $file" "0:$bytes" "$status:$(od -An -tx1 -v "$tmp/out" | xargs)"
done
run page --encoding auto "$tmp/utf8.kar"
expect "page --encoding auto" '"Hö"' "$(grep -o '"H[^"]*"' "$tmp/out" | head -1)"
run page --encoding auto "$tmp/sjis-line.kar"
expect "page --encoding auto, Shift-JIS" '"さくら さくら 野山も里も 見わたす限り"' "$(grep -o '"[^"]*"' "$tmp/out" | head -1)"
run page --encoding Windows-1252 "$tmp/utf8.kar"
expect "page --encoding Windows-1252" '"HÃ¶"' "$(grep -o '"H[^"]*"' "$tmp/out" | head -1)"
run page "$tmp/utf8.kar"
expect "page without --encoding prints the bytes" '"H\xC3\xB6"' "$(grep -o '"H[^"]*"' "$tmp/out" | head -1)"
for args in "extract --encoding latin9x --mode words $tmp/utf8.kar" "page --encoding $tmp/utf8.kar"; do
  # shellcheck disable=SC2086
  run $args
  expect "usage error for '$args'" 2 "$status"
done

# LRC: a line time for each line, UTF-8, written the safe way.
run lrc "$tmp/song.kar" "$tmp/song.lrc"
expect "lrc status" "0:" "$status:$err"
expect "lrc text" "$(printf '[00:00.00]"Ca\\f\xc3\xa9\n[00:00.50]a')" "$(cat "$tmp/song.lrc")"
run lrc --words "$tmp/song.kar"
expect "lrc without its output" 2 "$status"

# LRC import: the text is tapped on at the file's times (a note sounds for 2 s; 96 ticks a beat at 120 is 0.5 s).
printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\0\15\0\220\74\100\203\0\200\74\0\0\377\57\0' > "$tmp/melody.mid"
printf '[ti:Test]\n[00:00.00]<00:00.00>Hel<00:00.50>lo\n[00:01.00]w\xc3\xb6rld\n' > "$tmp/words.lrc"
run lrc-import --mode words "$tmp/words.lrc" "$tmp/melody.mid" "$tmp/tapped.mid"
expect "lrc-import status" "0:" "$status:$err"
expect "lrc-import lyrics" '0 5 "Hel"
96 5 "lo "
192 5 "\x0D"
192 5 "w\xF6rld "' "$("$CLI" dump "$tmp/tapped.mid" | awk '$3 == 5' | cut -d' ' -f2,3,8-)"
run lrc-import --mode lines "$tmp/words.lrc" "$tmp/melody.mid" "$tmp/lines.mid"
expect "lrc-import lines" '0 5 "Hello "
0 5 "\x0D"
192 5 "w\xF6rld "
192 5 "\x0D"' "$("$CLI" dump "$tmp/lines.mid" | awk '$3 == 5' | cut -d' ' -f2,3,8-)"
printf '[00:01.00]in time\n[00:09.00]too late\n[00:10.00]and later\n' > "$tmp/long.lrc"
run lrc-import --mode lines "$tmp/long.lrc" "$tmp/melody.mid" "$tmp/long.mid"
expect "lrc-import past the song's end" "0:The song ends before the LRC file does: the last 2 lines (from 00:09.00) were not put in." "$status:$err"
printf '[ti:no times]\n' > "$tmp/empty.lrc"
run lrc-import --mode words "$tmp/empty.lrc" "$tmp/melody.mid" "$tmp/none.mid"
expect "lrc-import without times" "1:$tmp/empty.lrc has no timed lyrics.:no file" "$status:$err:$([[ -e $tmp/none.mid ]] || echo no file)"
for args in "lrc-import --mode chords $tmp/words.lrc $tmp/melody.mid $tmp/x.mid" "lrc-import $tmp/words.lrc $tmp/melody.mid $tmp/x.mid"; do
  # shellcheck disable=SC2086
  run $args
  expect "usage error for '$args'" 2 "$status"
done

for bar in 0 10000 1.5 -1 abc "" 07; do
  run render --from "$bar" "$tmp/song.kar" "$tmp/bar.wav"
  expect "usage error for render --from '$bar'" 2 "$status"
done
for args in "--key 7" "--key -7" "--key x" "--key 1.5" "--tempo 49" "--tempo 151" "--tempo 80%" "--tempo"; do
  run render $args "$tmp/song.kar" "$tmp/bar.wav"
  expect "usage error for render $args" 2 "$status"
done

# Batch edits. Four bars of 4/4 at 96 a beat: a note on each downbeat (channel 1), a drum note
# (channel 10), a system-exclusive message and a bank select at the start.
printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60MTrk\x00\x00\x00\x39' > "$tmp/bars.mid"
printf '\x00\xF0\x03\x41\x10\xF7\x00\xB0\x00\x01\x00\x99\x24\x64\x00\x90\x3C\x64\x60\x80\x3C\x00\x00\x89\x24\x00' >> "$tmp/bars.mid"
printf '\x82\x20\x90\x3D\x64\x60\x80\x3D\x00\x82\x20\x90\x3E\x64\x60\x80\x3E\x00\x82\x20\x90\x3F\x64\x60\x80\x3F\x00' >> "$tmp/bars.mid"
printf '\x00\xFF\x2F\x00' >> "$tmp/bars.mid"
# The events as "time status data1", the 16 all-notes-off of one tick as one "TIME notes-off".
events() {
  "$CLI" dump "$1" | awk 'NR > 1 {
    if ($3 >= 176 && $3 <= 191 && $4 == 123) { if ($3 == 176) printf "%s notes-off;", $2; next }
    printf "%s %s %s;", $2, $3, $4 }'
}
first4="0 99 0;0 176 0;0 153 36;0 144 60;96 128 60;96 137 36;"
while IFS='|' read -r name args expected; do
  run $args "$tmp/bars.mid" "$tmp/edited.mid"
  expect "$name status" "0:" "$status:$err"
  expect "$name" "$expected" "$(events "$tmp/edited.mid")"
done <<EOF
copy changes nothing|bars --copy 2-3|${first4}384 144 61;480 128 61;768 144 62;864 128 62;1152 144 63;1248 128 63;
cut: the notes-off go before the note now on the bar line|bars --cut 2-2|${first4}384 notes-off;384 144 62;480 128 62;768 144 63;864 128 63;
paste in front of the bar, which moves on whole|bars --copy 2-2 --paste-at 4|${first4}384 144 61;480 128 61;768 144 62;864 128 62;1152 notes-off;1152 144 61;1248 128 61;1536 notes-off;1536 144 63;1632 128 63;
cut past the end changes nothing|bars --cut 50-60|${first4}384 144 61;480 128 61;768 144 62;864 128 62;1152 144 63;1248 128 63;
transpose: all but the drums by default|transpose --shift +2|0 99 0;0 176 0;0 153 36;0 144 62;96 128 62;96 137 36;384 144 63;480 128 63;768 144 64;864 128 64;1152 144 65;1248 128 65;
transpose of the channels named|transpose --shift -12 --channels 10|0 99 0;0 176 0;0 153 24;0 144 60;96 128 60;96 137 24;384 144 61;480 128 61;768 144 62;864 128 62;1152 144 63;1248 128 63;
gm-reset|gm-reset|0 99 0;0 153 36;0 144 60;96 128 60;96 137 36;384 144 61;480 128 61;768 144 62;864 128 62;1152 144 63;1248 128 63;
EOF
expect "gm-reset puts the General MIDI reset first" '"F0 7E 7F 09 01 F7 "' "$("$CLI" dump "$tmp/edited.mid" | sed -n 2p | cut -d' ' -f8-)"
run type0 "$tmp/bars.mid" "$tmp/edited.mid"
expect "type0" "0:fileFormat=0 trackCount=1" "$status:$("$CLI" dump "$tmp/edited.mid" | head -1 | cut -d' ' -f6-)"
while IFS='|' read -r args expected; do
  run $args "$tmp/bars.mid" "$tmp/refused.mid"
  expect "$args" "$expected" "$status:$err:$(test -e "$tmp/refused.mid" && echo written)"
done <<EOF
bars --copy 3-2|1:Invalid range:
bars --copy 0-2|1:Bar from invalid:
bars --copy 2-2 --paste-at 0|1:Bar invalid:
EOF
for args in "bars --copy 2" "bars --copy 1-1 --cut 1-1" "bars --paste-at 2" "bars --copy 1-10000" "transpose" \
            "transpose --shift 13" "transpose --shift x" "transpose --shift 2 --channels 0" \
            "transpose --shift 2 --channels 1,,2" "transpose --shift 2 --channels 17"; do
  run $args "$tmp/bars.mid" "$tmp/refused.mid"
  expect "usage error for $args" 2 "$status"
done
# Bars of 4 × 131068 ticks (division 32767 in 4/1): 5000 of them do not fit in a song.
printf 'MThd\0\0\0\6\0\0\0\1\177\377MTrk\0\0\0\24\0\377\130\4\4\0\30\10\0\220\74\100\140\200\74\0\0\377\57\0' > "$tmp/long-bars.mid"
run bars --copy 1-5000 --paste-at 1 "$tmp/long-bars.mid" "$tmp/refused.mid"
expect "a paste past the latest tick" "1:The bars cannot be pasted at bar 1: the song would be longer than a MIDI file can hold.:" \
  "$status:$err:$(test -e "$tmp/refused.mid" && echo written)"

# A blank output name is refused before any work.
for args in "write $tmp/song.kar" "render $tmp/song.kar" "lrc $tmp/song.kar" "type0 $tmp/song.kar" \
            "lrc-import --mode words $tmp/song.kar $tmp/song.kar"; do
  run $args " "
  expect "blank output name for ${args%% *}" "1:No output file name was given." "$status:$err"
done

# A file size limit: the write fails with a message, the old file stays, no temporary file is left.
mkdir "$tmp/limit"
printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\7\331\0\377\5\217\120' > "$tmp/big.kar"
printf '%02000d' 0 >> "$tmp/big.kar"                    # a lyric of 2000 bytes, over the 1024 allowed
printf '\0\377\57\0' >> "$tmp/big.kar"
echo old > "$tmp/limit/out.kar"
(ulimit -f 1; "$CLI" write "$tmp/big.kar" "$tmp/limit/out.kar" > "$tmp/out" 2> "$tmp/err"); status=$?
expect "write over the size limit" "1:Could not write $tmp/limit/out.kar: File too large  Linenumber: 4" "$status:$(cat "$tmp/err")"
expect "the old file stays" old "$(cat "$tmp/limit/out.kar")"
expect "no temporary file" "out.kar" "$(ls -A "$tmp/limit")"

# Rendering needs a General MIDI soundfont; the length is the song's plus a 1.5-second tail.
if ls /usr/share/sounds/sf2/*.sf2 > /dev/null 2>&1; then
  run render "$tmp/song.kar" "$tmp/song.wav"
  expect "render status" "0:" "$status:$err"
  size=$(stat -c %s "$tmp/song.wav")
  expect "render length (one beat at 120 plus the tail)" $((44 + (22050 + 66150) * 4)) "$size"
  run render --half-speed --from 1 "$tmp/song.kar" "$tmp/half.wav"
  size=$(stat -c %s "$tmp/half.wav")
  expect "render at half speed" $((44 + (44100 + 66150) * 4)) "$size"
  run render "$tmp/missing.kar" "$tmp/none.wav"
  expect "render of a missing file" "1" "$status"
  # Key and tempo as the karaoke window plays them: a beat at 96 per minute is 625 ms. Standard
  # error is a file here, not a terminal: no progress is written to it.
  run render --key 3 --tempo 80 "$tmp/song.kar" "$tmp/live.wav"
  expect "render with key and tempo, nothing on standard error" "0:" "$status:$err"
  size=$(stat -c %s "$tmp/live.wav")
  expect "render at 80 %" $((44 + (2125 * 441 / 10) * 4)) "$size"
  # On a terminal the share done is shown, ending at 100 %.
  if command -v script > /dev/null; then
    lines=$(script -qec "'$CLI' render '$tmp/song.kar' '$tmp/tty.wav'" /dev/null | tr '\r' '\n' | grep 'Rendering')
    expect "progress on a terminal" "more than one:Rendering 100 %" \
      "$([[ $(wc -l <<< "$lines") -gt 1 ]] && echo more than one):$(tail -1 <<< "$lines")"
  fi

  # A start past the song's end: refused before anything is written.
  mkdir "$tmp/past"
  run render --from 50 "$tmp/song.kar" "$tmp/past/late.wav"
  expect "render from a bar past the end" "1:The song ends before bar 50; there is nothing to render from there.:" \
    "$status:$err:$(ls -A "$tmp/past")"

  # A note some 77 hours in at 120: refused before anything is written.
  printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\0\13\377\377\377\177\220\74\100\0\377\57\0' > "$tmp/long.kar"
  mkdir "$tmp/render"
  run render "$tmp/long.kar" "$tmp/render/long.wav"
  expect "render of a song too long" "1:The song lasts longer than 6 hours, more than a WAV file can hold." "$status:$err"
  expect "nothing written" "" "$(ls -A "$tmp/render")"

  # Through a link the linked file is replaced and the link stays.
  echo old > "$tmp/render/real.wav"
  ln -s real.wav "$tmp/render/link.wav"
  run render "$tmp/song.kar" "$tmp/render/link.wav"
  expect "render through a link" "0:RIFF:link" "$status:$(head -c 4 "$tmp/render/real.wav"):$(test -L "$tmp/render/link.wav" && echo link)"
fi

exit $fail
