#!/usr/bin/env bash
# check-dealing.sh RUNNER PROGRAM PARTS [turns|blocks]: checks that the parts the runner
# (tarn_test_part) deals a Qt Test program into, in turns or in blocks, hold every row the
# program lists exactly once, so that a program run in parts checks all that it checks when run
# whole; the runner refuses a program that lists a row twice, and so does this check.
set -euo pipefail
runner=$1
program=$2
parts=$3
dealing=${4:-turns}

fail() {
    echo "FAIL: $(basename "$program"): $1"
    exit 1
}
listed=$("$program" -datatags 2>/dev/null | wc -l)
whole=$("$runner" --list "$program" 1 1) || fail "the runner cannot list its rows: $whole"
dealt=$(for ((part = 1; part <= parts; ++part)); do
    "$runner" --list "$program" "$part" "$parts" "$dealing"
done) || fail "the runner cannot deal its rows into $parts parts: $dealt"

[ "$(wc -l <<<"$whole")" -eq "$listed" ] \
    || fail "the program lists $listed rows, the runner finds $(wc -l <<<"$whole")"
[ "$(sort <<<"$dealt")" = "$(sort <<<"$whole")" ] \
    || fail "the $parts parts do not hold every row once: $(diff <(sort <<<"$whole") <(sort <<<"$dealt") | tr '\n' ' ')"
# Blocks follow one another: the parts in their order are the program's rows in theirs.
[ "$dealing" != blocks ] || [ "$dealt" = "$whole" ] \
    || fail "the $parts blocks are not the program's rows in their order"
echo "PASS: $(basename "$program"): $listed rows in $parts parts ($dealing), each once"
