#!/usr/bin/env bash
# Makes a throw-away CA and a server certificate for 127.0.0.1 / localhost, used by the
# fake HTTPS server and the test MariaDB. Certificate checks stay on in the client: tests
# trust this CA only. Also a client certificate from the same CA, and a second CA that signed
# nothing here (a server proven by it is a stranger).
set -euo pipefail
out=$1
"$(dirname "$0")/make-ca.sh" "$out" "TARN Test CA"
cd "$out"
openssl req -newkey rsa:2048 -nodes -subj "/CN=tarn-test-client" \
    -keyout client.key -out client.csr 2>/dev/null
printf 'basicConstraints=CA:FALSE\nextendedKeyUsage=clientAuth\n' > client-ext.cnf
openssl x509 -req -in client.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 3650 \
    -extfile client-ext.cnf -out client.crt 2>/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=TARN Other CA" \
    -keyout other-ca.key -out other-ca.crt 2>/dev/null
