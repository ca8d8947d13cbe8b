#!/usr/bin/env bash
# Makes a throw-away certificate authority and a server certificate signed by it, for the
# HTTPS stand-ins that the tests start on loopback.
#
#   tests/support/make_test_ca.sh DIR [EXTRA_NAME...]
#
# Writes into DIR (created if missing):
#   ca.pem       the authority's certificate: hand it to the client under test as its CA file
#   ca.key       the authority's key (kept so that more server certificates can be signed)
#   server.pem   the server certificate, for localhost, 127.0.0.1, ::1, brovik.test,
#                *.brovik.test and every EXTRA_NAME (a DNS name, or an IP address)
#   server.key   the server certificate's key
# Nothing is reused from an earlier run: every call makes a new authority. EC P-256 keys keep
# the whole run to a few tens of milliseconds. Validity is short (30 days): these files
# belong to one test run.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 DIR [EXTRA_NAME...]" >&2
  exit 2
fi
dir=$1
shift
mkdir -p "$dir"
umask 077

san="DNS:localhost,DNS:brovik.test,DNS:*.brovik.test,IP:127.0.0.1,IP:::1"
ip_pattern='^([0-9]+\.){3}[0-9]+$|:'
for name in "$@"; do
  if [[ $name =~ $ip_pattern ]]; then
    san="$san,IP:$name"
  else
    san="$san,DNS:$name"
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

openssl ecparam -name prime256v1 -genkey -noout -out "$work/ca.key" 2>/dev/null
openssl req -x509 -new -key "$work/ca.key" -sha256 -days 30 \
  -subj "/O=Brovik test/CN=Brovik test CA" \
  -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" \
  -out "$work/ca.pem"

openssl ecparam -name prime256v1 -genkey -noout -out "$work/server.key" 2>/dev/null
openssl req -new -key "$work/server.key" -subj "/O=Brovik test/CN=localhost" -out "$work/server.csr"
cat >"$work/server.ext" <<EOF
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=$san
EOF
openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" \
  -CAcreateserial -sha256 -days 30 -extfile "$work/server.ext" -out "$work/server.pem" 2>/dev/null

# Moved into place only when all four exist, so a reader never sees a half-made set.
for f in ca.key ca.pem server.key server.pem; do
  mv -f "$work/$f" "$dir/$f"
done
chmod 644 "$dir/ca.pem" "$dir/server.pem"
