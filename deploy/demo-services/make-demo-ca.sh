#!/usr/bin/env bash
# Makes the demo's own CA and the certificate for 127.0.0.1 / localhost that the stand-ins
# prove themselves with, once per demo folder (an existing one is kept). The program trusts
# this CA through the demo's deployment file only.
set -euo pipefail
out=$1
[ -f "$out/server.crt" ] && [ -f "$out/server.key" ] && [ -f "$out/ca.crt" ] && exit 0
mkdir -p "$out"
chmod 700 "$out"
"$(dirname "$0")/../../tests/support/make-ca.sh" "$out" "TARNAdmin Demo CA"
# Nothing else is ever signed with the CA's key.
rm -f "$out/ca.key" "$out/ca.srl" "$out/ext.cnf" "$out/server.csr"
