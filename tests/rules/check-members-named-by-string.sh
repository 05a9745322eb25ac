#!/usr/bin/env bash
# check-members-named-by-string.sh TESTS_DIR
# A signal or slot that a test names by a string (SIGNAL(...), SLOT(...), a spy given a
# signature) is not checked by the compiler: renamed since, it only warns, and a spy of it
# counts nothing. Tests reach members by pointer, or spy by name through TARN_SPY_BY_NAME,
# which fails the test when the signal is gone. Lists every other use by file and line.
set -euo pipefail
tests=$1
named='\b(SIGNAL|SLOT)[[:space:]]*\(|QSignalSpy[[:space:]]+[A-Za-z_][A-Za-z_0-9]*[[:space:]]*\([^,]+,[[:space:]]*"'

# The check finds what it looks for: each form it must refuse is refused.
for sample in 'QSignalSpy spy(dialog, SIGNAL(showBusyScreen(bool)));' \
              'connect(&a, SIGNAL(done()), &b, SLOT(close()));' \
              'QSignalSpy spy(view, "2rightButtonPressed(QModelIndex)");'; do
    if ! grep -qE "$named" <<<"$sample"; then
        echo "FAIL: the check does not see: $sample"
        exit 1
    fi
done

found=$(grep -rnE --include='*.cpp' --include='*.h' "$named" "$tests" \
            | grep -v 'TARN_SPY_BY_NAME(' \
            | grep -vE '^[^:]+:[0-9]+:[[:space:]]*//' \
            | grep -v '/support/SignalSpyByName\.' || true)
if [ -n "$found" ]; then
    printf '%s\n' "$found"
    echo "FAIL: members named by a string that no check sees gone (use a member pointer or TARN_SPY_BY_NAME)"
    exit 1
fi
echo "PASS: no member is named by a string outside TARN_SPY_BY_NAME"
