#!/usr/bin/env bash
# expect-parts.sh RUNNER PROGRAM PARTS passes
# expect-parts.sh RUNNER PROGRAM PARTS fails TEXT...
# Runs every part of a Qt Test program with the runner (tarn_test_part) and checks its verdict:
# every part passes, or every part fails with output that holds each TEXT (the reasons the
# runner and the test support give).
set -euo pipefail
runner=$1
program=$2
parts=$3
verdict=$4
shift 4

failures=0
for ((part = 1; part <= parts; ++part)); do
    status=0
    output=$("$runner" "$program" "$part" "$parts" 2>&1) || status=$?
    name="$(basename "$program") part $part of $parts"
    if [ "$verdict" = passes ]; then
        if [ "$status" -ne 0 ]; then
            printf '%s\n' "$output"
            echo "FAIL: $name failed (status $status), it must pass"
            failures=$((failures + 1))
        fi
        continue
    fi
    missing=()
    for text in "$@"; do
        grep -qF -- "$text" <<<"$output" || missing+=("$text")
    done
    if [ "$status" -eq 0 ] || [ "${#missing[@]}" -gt 0 ]; then
        printf '%s\n' "$output"
        echo "FAIL: $name must fail, saying: $*; it ended with status $status, missing: ${missing[*]-}"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] || exit 1
echo "PASS: every part of $(basename "$program") $verdict${*:+, saying: $*}"
