#!/usr/bin/env bash
# The layer check on a planted tree: every include against the layers is named by file and line,
# and the allowed ones are not.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
check=$here/../scripts/check-layers

output=$(bash "$check" "$here/fixtures/layers" 2>&1)
status=$?
expected="core/songstore/upward.h:3: includes core/page/page_layout.h, which is not below core/songstore
core/page/measure.cpp:3: includes the Qt header <QString> in core/page
devices/synth.cpp:2: includes ui/main/mdi_main.h, which is not below devices
tests/core/lyrics/tap_test.cpp:2: includes core/playback/player.h, which is not below core/lyrics
ui/files/peer.cpp:1: includes ui/karaoke/frm_sequencer.h, which is not below ui/files
check-layers: 5 include(s) against the layers"

fail=0
if [[ $status -ne 1 ]]; then
    echo "planted tree: status $status, expected 1"; fail=1
fi
if [[ $(sort <<<"$output") != $(sort <<<"$expected") ]]; then
    echo "planted tree: got"; echo "$output"; echo "expected"; echo "$expected"; fail=1
fi
if ! bash "$check" "$here/.."; then
    echo "the project's own tree breaks the layers"; fail=1
fi
exit $fail
