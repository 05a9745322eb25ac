#!/usr/bin/env bash
# Installs what is missing, builds and starts TARNAdmin.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

tarn_install_packages
tarn_build build

if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
    export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-background-networking --disable-component-update --disable-sync --no-first-run"
fi
exec build/app/TARNAdmin "$@"
