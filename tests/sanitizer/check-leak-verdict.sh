#!/usr/bin/env bash
# check-leak-verdict.sh PROBE planted|clean
# Runs the leak probe under the sanitizer options of the environment (those test.sh sets) and
# checks the verdict: a planted leak of a program object fails the run with a report whose
# stack reaches the function that made it; without it the run ends cleanly, so the
# suppressions cover what Qt keeps until the end.
set -u
probe=$1
case=$2

if [ "$case" = planted ]; then
    output=$(TARN_PLANT_LEAK=1 QT_QPA_PLATFORM=offscreen "$probe" 2>&1)
else
    output=$(QT_QPA_PLATFORM=offscreen "$probe" 2>&1)
fi
status=$?

fail() {
    echo "FAIL ($case): $1"
    echo "exit status: $status"
    echo "ASAN_OPTIONS=${ASAN_OPTIONS:-}"
    echo "LSAN_OPTIONS=${LSAN_OPTIONS:-}"
    echo "--- output of the probe ---"
    echo "$output"
    exit 1
}

if [ "$case" = planted ]; then
    [ "$status" -ne 0 ] || fail "the planted leak did not fail the run"
    grep -q "ERROR: LeakSanitizer: detected memory leaks" <<<"$output" \
        || fail "no leak report"
    grep -q "plantLeakedProgramObject" <<<"$output" \
        || fail "the report does not reach the function that leaked the object"
else
    [ "$status" -eq 0 ] || fail "the run without a planted leak failed"
    ! grep -q "LeakSanitizer" <<<"$output" || fail "a leak was reported"
fi
echo "PASS ($case)"
