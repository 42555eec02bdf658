# Throw-away signing material for one test run, made with openssl. Sourced:
#
#   make_test_signing DIR
#
# makes in DIR (which it creates, readable by its owner only):
#   root.pem        a root certificate, the only one the checks trust
#   password        the password of the PKCS#12 files below
#   code.p12        a code-signing certificate and its key, under the root
#   server.p12      a certificate for TLS servers only, under the root
#   expired.p12     a code-signing certificate that expired in 2020
#   wrong-password  another password
#   tsa.cnf         the configuration of `openssl ts -reply` for a local
#                   time-stamping authority whose certificate (tsa.pem,
#                   with the time-stamping usage) is under the root
# Each run makes new keys; nothing is kept.
make_test_signing() {
  local dir=$1
  mkdir -p "$dir"
  chmod 700 "$dir"
  (
    set -euo pipefail
    cd "$dir"
    umask 077
    openssl rand -hex 16 >password
    openssl rand -hex 16 >wrong-password
    openssl req -x509 -newkey rsa:2048 -nodes -keyout root.key -out root.pem \
      -days 2 -subj "/CN=Quillet Test Root" \
      -addext "basicConstraints=critical,CA:TRUE" \
      -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
    cat >ca.cnf <<'EOF'
[ca]
default_ca = test_ca
[test_ca]
dir = .
database = index.txt
new_certs_dir = .
serial = serial
default_md = sha256
policy = any
copy_extensions = none
unique_subject = no
[any]
commonName = supplied
[code]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = codeSigning
[server]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature,keyEncipherment
extendedKeyUsage = serverAuth
[tsa]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = critical,timeStamping
EOF
    : >index.txt
    echo 01 >serial
    # issue NAME EXTENSIONS [openssl ca date options]
    issue() {
      local name=$1 extensions=$2
      shift 2
      openssl req -new -newkey rsa:2048 -nodes -keyout "$name.key" \
        -out "$name.csr" -subj "/CN=Quillet Test $name" 2>/dev/null
      openssl ca -batch -config ca.cnf -cert root.pem -keyfile root.key \
        -extensions "$extensions" -in "$name.csr" -out "$name.pem" -notext \
        "$@" 2>/dev/null
    }
    issue code code -days 2
    issue server server -days 2
    issue expired code -startdate 20200101000000Z -enddate 20200102000000Z
    issue tsa tsa -days 2
    for name in code server expired; do
      openssl pkcs12 -export -inkey "$name.key" -in "$name.pem" \
        -certfile root.pem -passout file:password -out "$name.p12"
    done
    echo 01 >tsa-serial
    cat >tsa.cnf <<EOF
[tsa]
default_tsa = local
[local]
serial = $PWD/tsa-serial
crypto_device = builtin
signer_cert = $PWD/tsa.pem
certs = $PWD/root.pem
signer_key = $PWD/tsa.key
signer_digest = sha256
default_policy = 1.3.6.1.4.1.99999.1
digests = sha1, sha256, sha384, sha512
accuracy = secs:1
ordering = yes
tsa_name = yes
ess_cert_id_chain = no
ess_cert_id_alg = sha256
EOF
  )
}
