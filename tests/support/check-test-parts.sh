#!/usr/bin/env bash
# check-test-parts.sh PROGRAM PARTS [blocks]: checks that the parts run-test-part.sh deals a
# Qt Test program into (in turns, or in blocks) hold every row the program lists exactly once, so
# a program run in parts checks all that it checks when run whole.
set -euo pipefail
program=$1
parts=$2
dealing=${3:-turns}
runner="$(dirname "$0")/run-test-part.sh"

listed=$("$program" -datatags 2>/dev/null | wc -l)
whole=$(TARN_TEST_PART_LIST=1 "$runner" "$program" 1 1)
dealt=$(for ((part = 1; part <= parts; ++part)); do
    TARN_TEST_PART_LIST=1 "$runner" "$program" "$part" "$parts" "$dealing"
done)

fail() {
    echo "FAIL: $1"
    exit 1
}
[ "$(wc -l <<<"$whole")" -eq "$listed" ] \
    || fail "the program lists $listed rows, the runner finds $(wc -l <<<"$whole")"
[ "$(sort <<<"$dealt")" = "$(sort <<<"$whole")" ] \
    || fail "the $parts parts do not hold every row once: $(diff <(sort <<<"$whole") <(sort <<<"$dealt") | tr '\n' ' ')"
# Blocks follow one another: the parts in their order are the program's rows in theirs.
[ "$dealing" != blocks ] || [ "$dealt" = "$whole" ] \
    || fail "the $parts blocks are not the program's rows in their order"
echo "PASS: $listed rows in $parts parts ($dealing), each once"
