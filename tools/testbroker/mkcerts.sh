#!/usr/bin/env bash
# Makes the broker's test certificate authority and certificates in DIR (a build-tree folder):
#   ca.crt            the test authority the client is told to trust ("ca-file")
#   server.crt/.key   for 127.0.0.1 and localhost, from the test authority
#   bad-other.*       right names, but from another authority
#   bad-expired.*     from the test authority, valid only in the past
#   bad-name.*        from the test authority, for the wrong name
# Keys are mode 0600, certificates are valid 30 days and are made again when fewer than 7
# remain. Runs under flock, so parallel tests may all call it.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 DIR" >&2
  exit 2
fi
DIR=$1
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$DIR"
DIR=$(cd "$DIR" && pwd)
case "$DIR/" in
  "$ROOT/build/"*) ;;
  "$ROOT/"*) echo "mkcerts.sh: $DIR is in the source tree; give a build-tree folder" >&2; exit 2 ;;
esac

exec 9>"$DIR/.mkcerts.lock"
flock 9

if [ -f "$DIR/server.crt" ] && [ -f "$DIR/bad-name.crt" ] &&
   openssl x509 -checkend $((7 * 86400)) -noout -in "$DIR/server.crt" >/dev/null 2>&1; then
  exit 0
fi

umask 077
WORK=$(mktemp -d "$DIR/.work.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

quiet() { "$@" >/dev/null 2>&1 || { echo "mkcerts.sh: failed: $*" >&2; exit 1; }; }

authority() { # name subject
  quiet openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 30 -keyout "$1.key" -out "$1.crt" \
    -subj "/CN=$2" -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
}

leaf() { # name authority san [extra x509 args...]
  local name=$1 ca=$2 san=$3
  shift 3
  printf 'basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\nsubjectAltName=%s\n' \
    "$san" > "$name.ext"
  quiet openssl req -newkey rsa:2048 -nodes -sha256 -keyout "$name.key" -out "$name.csr" -subj "/CN=${san##*:}"
  quiet openssl x509 -req -sha256 -in "$name.csr" -CA "$ca.crt" -CAkey "$ca.key" -CAcreateserial \
    -days 30 -extfile "$name.ext" -out "$name.crt" "$@"
}

authority ca "Kestrel Loopback Test Authority"
authority other-ca "Kestrel Other Test Authority"
# mbedTLS matches only DNS names, OpenSSL only IP entries for an address: both are given.
NAMES="DNS:localhost,IP:127.0.0.1,DNS:127.0.0.1"
leaf server ca "$NAMES"
leaf bad-other other-ca "$NAMES"
leaf bad-name ca "DNS:wrong.kestrel.test"

# An expired certificate: "openssl ca" accepts a start and end date in the past.
mkdir -p db/new
: > db/index.txt
echo 1000 > db/serial
cat > ca.cnf <<CNF
[ca]
default_ca = test
[test]
dir = $WORK/db
database = \$dir/index.txt
new_certs_dir = \$dir/new
serial = \$dir/serial
default_md = sha256
policy = any
copy_extensions = none
unique_subject = no
[any]
commonName = supplied
[ext]
basicConstraints = CA:FALSE
extendedKeyUsage = serverAuth
subjectAltName = $NAMES
CNF
quiet openssl req -newkey rsa:2048 -nodes -sha256 -keyout bad-expired.key -out bad-expired.csr -subj "/CN=127.0.0.1"
quiet openssl ca -batch -config ca.cnf -cert ca.crt -keyfile ca.key -in bad-expired.csr -out bad-expired.crt \
  -extensions ext -startdate 20200101000000Z -enddate 20200201000000Z -notext

for f in ca other-ca server bad-other bad-name bad-expired; do
  chmod 0600 "$f.key"
  chmod 0644 "$f.crt"
  mv -f "$f.key" "$f.crt" "$DIR/"
done
