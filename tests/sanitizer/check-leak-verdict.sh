#!/usr/bin/env bash
# check-leak-verdict.sh PROBE timer|expose|paint|fontconfig|screen|screenFilter|screenContext|
#                       appSignal|appReceiver|appContext|appFilter|appParent|appProperty|
#                       singleShot|postedCall|mainThread|window|glContext|clean SOURCE
# Runs a leak probe under the sanitizer options of the environment (those test.sh sets, with
# the suppressions the test was given) on the platform QT_QPA_PLATFORM names (offscreen when
# unset) and checks the verdict: a leak of a program object planted while Qt delivers a timer,
# the window's first Expose event or its first paint event, a font pattern lost in the
# window's constructor (leak_probe), an object tied to its screen by a box as it is shown
# (screen_tie_probe), or an object tied to the application, held by the main thread's timers,
# posted calls or connections, or a window, in a test of a web view or another, or an OpenGL
# context of its own lost (application_tie_probe), fails the run with a report whose stack reaches the function that
# lost it and the handler in the probe's SOURCE file that called that; without it the run ends
# cleanly, so the suppressions cover what Qt keeps until the end.
set -u
probe=$1
case=$2
platform=${QT_QPA_PLATFORM:-offscreen}
source_name=$3

lost_by=plantLeakedProgramObject
case "$case" in
timer) handler="" ;;
expose) handler="eventFilter" ;;
paint) handler="paintEvent" ;;
fontconfig)
    lost_by=loseFontPattern
    handler="ProbeWindow"
    ;;
screen | screenFilter | screenContext)
    lost_by=tieObjectToScreen
    handler="showEvent"
    ;;
appSignal | appReceiver | appContext | appFilter | appParent | appProperty | singleShot | \
    postedCall | mainThread | window)
    lost_by=tieObjectToApplication
    handler="viewShowsAPage"
    ;;
glContext)
    lost_by=loseOpenGLContext
    handler="viewShowsAPage"
    ;;
clean) ;;
*)
    echo "check-leak-verdict.sh: unknown case '$case'"
    exit 2
    ;;
esac

if [ "$case" = clean ]; then
    output=$(env -u TARN_PLANT_LEAK QT_QPA_PLATFORM="$platform" "$probe" 2>&1)
else
    output=$(TARN_PLANT_LEAK=$case QT_QPA_PLATFORM="$platform" "$probe" 2>&1)
fi
status=$?

fail() {
    echo "FAIL ($case on $platform): $1"
    echo "exit status: $status"
    echo "ASAN_OPTIONS=${ASAN_OPTIONS:-}"
    echo "LSAN_OPTIONS=${LSAN_OPTIONS:-}"
    echo "--- output of the probe ---"
    echo "$output"
    exit 1
}

grep -q "leak_probe:" <<<"$output" && fail "the probe did not run to its end"
# A probe that is a test program must pass its own test: only the leak may fail it, and a lost
# window, which the end of every test program names as well (ProgramWindows).
own_failures=$(grep "^FAIL!" <<<"$output")
if [ "$case" = window ]; then
    grep -q "^FAIL!  : 1 windows of the program are alive at its end, held by no widget: QWindow \"a window of its own\"" <<<"$own_failures" \
        || fail "the end of the test program does not name the lost window"
    own_failures=$(grep -v "windows of the program are alive at its end" <<<"$own_failures")
fi
[ -z "$own_failures" ] || fail "the probe's own test failed"
if [ "$case" = clean ]; then
    [ "$status" -eq 0 ] || fail "the run without a planted leak failed"
    ! grep -q "LeakSanitizer" <<<"$output" || fail "a leak was reported"
else
    [ "$status" -ne 0 ] || fail "the planted leak did not fail the run"
    grep -q "ERROR: LeakSanitizer: detected memory leaks" <<<"$output" \
        || fail "no leak report"
    grep -q "$lost_by" <<<"$output" \
        || fail "the report does not reach the function that leaked the object"
    if [ -n "$handler" ]; then
        # The frame is named by its function alone or with its class, as the symbolizer does.
        grep -q -E "[ :]$handler[ (].*$source_name" <<<"$output" \
            || fail "the report does not reach the handler that planted the leak ($handler)"
    fi
fi
echo "PASS ($case on $platform)"
