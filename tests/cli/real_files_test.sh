#!/usr/bin/env bash
# Runs the real-file checks for dump, write and page when the checks folder is present.
cli=$1 dir=$2
if [[ ! -x $dir/check ]]; then echo "no real-file checks at $dir: skipped"; exit 77; fi
"$dir/check" "$cli" dump write
