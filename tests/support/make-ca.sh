#!/usr/bin/env bash
# make-ca.sh OUT "CA NAME": makes a CA (ca.crt, ca.key) and a server certificate for
# 127.0.0.1 / localhost signed by it (server.crt, server.key) in OUT. Clients that trust the
# CA check the server's certificate for real.
set -euo pipefail
out=$1
name=$2
mkdir -p "$out"
cd "$out"
openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=$name" \
    -keyout ca.key -out ca.crt 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" \
    -keyout server.key -out server.csr 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > ext.cnf
openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 3650 \
    -extfile ext.cnf -out server.crt 2>/dev/null
