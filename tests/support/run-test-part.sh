#!/usr/bin/env bash
# run-test-part.sh PROGRAM PART PARTS [blocks]: runs part PART (1..PARTS) of a Qt Test program,
# so that CTest can run a long program's parts side by side. The program's rows (a data-driven
# test function's rows, or a function without data) are taken in their own order and dealt out
# in turn: part PART runs rows PART, PART+PARTS, PART+2*PARTS, ... With "blocks", each part runs
# rows that follow one another instead, the PART-th of PARTS runs of nearly equal length: for a
# program whose neighbouring rows share work that each process does once (a command recorded
# before its rows fail its reads). Every row is in exactly one part.
# With TARN_TEST_PART_LIST=1 it prints the part's rows, one a line, instead of running them
# (check-test-parts.sh checks the dealing with it).
set -euo pipefail
program=$1
part=$2
parts=$3
dealing=${4:-turns}

# -datatags lists "Class function [tag]" for every row without running any.
rows=()
while IFS= read -r line; do
    line=${line%$'\r'}
    rest=${line#* }
    [ "$rest" != "$line" ] || continue
    function=${rest%% *}
    [[ $function =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]] || continue
    if [ "$function" = "$rest" ]; then
        rows+=("$function")
    else
        rows+=("$function:${rest#* }")
    fi
done < <("$program" -datatags 2>/dev/null)

if [ "${#rows[@]}" -eq 0 ]; then
    echo "run-test-part.sh: $program lists no rows" >&2
    exit 1
fi

chosen=()
if [ "$dealing" = blocks ]; then
    first=$(((part - 1) * ${#rows[@]} / parts))
    end=$((part * ${#rows[@]} / parts))
    chosen=("${rows[@]:first:end-first}")
else
    for ((i = part - 1; i < ${#rows[@]}; i += parts)); do
        chosen+=("${rows[$i]}")
    done
fi
if [ "${#chosen[@]}" -eq 0 ]; then
    echo "run-test-part.sh: part $part of $parts has no rows (the program has ${#rows[@]})" >&2
    exit 1
fi
if [ "${TARN_TEST_PART_LIST:-0}" = 1 ]; then
    printf '%s\n' "${chosen[@]}"
    exit 0
fi
exec "$program" "${chosen[@]}"
