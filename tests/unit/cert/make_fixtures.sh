#!/bin/sh
# Has openssl, puttygen and ssh-keygen write the keys and certificates that the tests read into the folder $1.
# Everything that is encrypted has the password "secret", unless its name says otherwise.
# shellcheck disable=SC2086 # $legacy holds several options.
set -eu
source=$(realpath "$(dirname "$0")")
rm -rf "$1"
mkdir -p "$1"
cd "$1"
exec 3>&2 2>log
trap '[ -f complete ] || cat log >&3' EXIT

legacy='-provider default -provider legacy'

openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out rsa.key
openssl genpkey -genparam -algorithm DSA -pkeyopt dsa_paramgen_bits:1024 -pkeyopt dsa_paramgen_q_bits:160 -out dsa.params
openssl genpkey -paramfile dsa.params -out dsa.key
openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-384 -out ec.key
openssl genpkey -algorithm ED25519 -out ed25519.key
openssl genpkey -algorithm ED448 -out ed448.key
openssl genpkey -algorithm X25519 -out x25519.key
openssl pkey -in x25519.key -pubout -outform DER -out x25519.pub.der

for type in rsa dsa ec ed25519 ed448; do
  openssl pkey -in $type.key -pubout -out $type.pub
  openssl pkey -in $type.key -pubout -outform DER -out $type.pub.der
  openssl req -x509 -new -key $type.key -subj "/O=Tests/CN=$type" -days 3650 -out $type.crt
  openssl x509 -in $type.crt -outform DER -out $type.der

  pkcs8="openssl pkcs8 -topk8 -in $type.key -passout pass:secret -iter 50"
  $pkcs8 -nocrypt -outform DER -out $type.key.der
  $pkcs8 -v2 aes-256-cbc -out $type.pbes2-aes256.pem
  $pkcs8 -v2 des3 -v2prf hmacWithSHA1 -out $type.pbes2-des3.pem
  $pkcs8 $legacy -v1 PBE-MD5-DES -out $type.pbes1-des.pem
  $pkcs8 $legacy -v1 PBE-SHA1-RC2-64 -out $type.pbes1-rc2.pem

  pkcs12="openssl pkcs12 -export -in $type.crt -inkey $type.key -passout pass:secret -iter 50"
  $pkcs12 -out $type.modern.pfx
  $pkcs12 -legacy -out $type.legacy.pfx
done

for type in rsa dsa ec; do
  openssl pkey -in $type.key -traditional -out $type.traditional.pem
  for cipher in des3 aes128 aes256 des-cbc des-ede3-cfb; do
    openssl pkey $legacy -in $type.key -traditional -$cipher -passout pass:secret -out $type.traditional-$cipher.pem
  done
done

openssl rsa -in rsa.key -RSAPublicKey_out -out rsa.pkcs1.pub
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -pkeyopt rsa_keygen_primes:3 | openssl pkey -traditional \
  -out rsa-3-primes.traditional.pem
openssl ec -in ec.key -param_enc explicit -out ec.explicit.pem
openssl ec -in ec.key -no_public -out ec.scalar.pem
openssl ec -in ec.key -conv_form compressed -out ec.compressed.pem
openssl ecparam -name brainpoolP256r1 -genkey -noout -param_enc explicit -out brainpool.explicit.pem
openssl pkcs8 -topk8 -in ec.key -passout pass:secret -v2 aes-128-cbc -v2prf hmacWithSHA512 -outform DER -out prf-sha512.der

pkcs12="openssl pkcs12 -export -in rsa.crt -inkey rsa.key -iter 50"
$pkcs12 -passout pass: -legacy -out empty-password.legacy.pfx
$pkcs12 -passout pass: -out empty-password.modern.pfx
$pkcs12 -passout pass:secret -keypbe NONE -certpbe NONE -out rsa.plain.pfx
$pkcs12 -passout pass:secret -legacy -keypbe PBE-SHA1-RC4-128 -certpbe PBE-SHA1-RC4-40 -out rsa.rc4.pfx
$pkcs12 -passout pass:secret -legacy -keypbe PBE-SHA1-2DES -certpbe PBE-SHA1-RC2-128 -out rsa.2des.pfx
$pkcs12 -passout pass:secret -certpbe aes-192-cbc -out aes192.pfx
$pkcs12 -passout pass:secret -certfile ec.crt -out two-certificates.pfx

self_signed="openssl req -x509 -new -days 3650 -outform DER"
$self_signed -key rsa.key -subj /CN=pss -sha384 -sigopt rsa_padding_mode:pss -sigopt rsa_pss_saltlen:17 -out pss.der
for mask in sha1 sha512; do # MGF1 with SHA-1 is the default, which openssl leaves out.
  $self_signed -key rsa.key -subj "/CN=pss-mgf1-$mask" -sha256 -sigopt rsa_padding_mode:pss -sigopt "rsa_mgf1_md:$mask" \
    -out "pss-mgf1-$mask.der"
done
# A key that may make PSS signatures and nothing else (RFC 4055).
openssl req -x509 -newkey rsa-pss -pkeyopt rsa_keygen_bits:1024 -noenc -keyout rsa-pss.key -subj /CN=rsa-pss -days 3650 \
  -out rsa-pss.crt
$self_signed -key rsa.key -subj /CN=pss-salt-32 -sha256 -sigopt rsa_padding_mode:pss -sigopt rsa_pss_saltlen:32 \
  -out pss-salt-32.der
$self_signed -key dsa.key -subj /CN=dsa-sha1 -sha1 -out dsa-sha1.der
$self_signed -key ec.key -subj /CN=ec-sha224 -sha224 -out ec-sha224.der
$self_signed -key ec.key -subj '/C=US/O=Acme, Inc./CN=server' -set_serial 0xf3 -out server.der \
  -addext 'subjectAltName=DNS:d,IP:10.0.0.1,email:e@x,URI:http://u/' \
  -addext 'extendedKeyUsage=serverAuth,clientAuth' \
  -addext 'crlDistributionPoints=URI:http://a/1.crl,URI:http://b/2.crl' \
  -addext 'authorityInfoAccess=OCSP;URI:ldap://no/,caIssuers;URI:http://ca/,OCSP;URI:https://ocsp/'

# A chain, and PKCS #7 messages around it.
issue() { openssl req -x509 -new -days 3650 -key "$2.key" -subj "/CN=$1" -CA "$3.crt" -CAkey "$4.key" -set_serial 0xf3; }
issue middle ed25519 ec ec >middle.crt
issue leaf rsa middle ed25519 >leaf.crt
cat ec.crt dsa.crt middle.crt >others.pem
printf 'database=index\ndefault_md=sha256\n' >ca.cnf
: >index
openssl ca -gencrl -config ca.cnf -name default -crldays 1 -cert ec.crt -keyfile ec.key -out ec.crl
openssl crl2pkcs7 -in ec.crl -certfile others.pem -certfile leaf.crt -out chain.p7b.pem
openssl crl2pkcs7 -nocrl -certfile others.pem -certfile leaf.crt -outform DER -out chain.p7b
openssl crl2pkcs7 -in ec.crl -outform DER -out crl-only.p7b

# Version 1 certificates, which have no extensions: a root, a leaf of it, and a CA of it that is not self-issued.
v1() {
  name=$1 key=$2
  shift 2
  openssl req -new -key "$key.key" -subj "/CN=$name" | openssl x509 -req -days 3650 -outform DER -out "$name.der" "$@"
}
v1 v1-root ec -key ec.key
v1 v1-leaf rsa -CA v1-root.der -CAform DER -CAkey ec.key -set_serial 1
v1 v1-middle ed25519 -CA v1-root.der -CAform DER -CAkey ec.key -set_serial 2
v1 v1-middle-leaf rsa -CA v1-middle.der -CAform DER -CAkey ed25519.key -set_serial 3

# A root, and CAs and leaves below it that the restrictions of their issuers allow or refuse.
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:512 -out rsa512.key
below() {
  name=$1 key=$2 issuer=$3
  shift 3
  openssl req -x509 -new -days 3650 -key "$key.key" -subj "/CN=$name" -CA "$issuer.crt" -CAkey "$(cat "$issuer.signer")" \
    "$@" -out "$name.crt"
  openssl x509 -in "$name.crt" -outform DER -out "$name.der"
  echo "$key.key" >"$name.signer"
}
openssl req -x509 -new -days 3650 -key rsa.key -subj /CN=restricting-root -out restricting-root.crt
echo rsa.key >restricting-root.signer
leaf() { below "$@" -addext basicConstraints=CA:FALSE; }
leaf for-clients rsa restricting-root -addext extendedKeyUsage=clientAuth
leaf for-servers rsa restricting-root -addext extendedKeyUsage=codeSigning,serverAuth
leaf for-anything rsa restricting-root -addext extendedKeyUsage=anyExtendedKeyUsage
leaf for-signing-code rsa restricting-root -addext extendedKeyUsage=codeSigning
below client-ca ec restricting-root -addext extendedKeyUsage=clientAuth
below server-ca ec restricting-root -addext extendedKeyUsage=serverAuth
leaf below-client-ca rsa client-ca
leaf below-server-ca rsa server-ca
below corp-ca ec restricting-root \
  -addext 'nameConstraints=permitted;DNS:corp.test,permitted;IP:10.0.0.0/255.0.0.0,excluded;DNS:bad.corp.test'
below critical-corp-ca ec restricting-root -addext 'nameConstraints=critical,permitted;DNS:corp.test'
below mail-ca ec restricting-root -addext 'nameConstraints=permitted;email:corp.test'
for ca in corp-ca critical-corp-ca; do
  leaf "$ca-www" rsa $ca -addext subjectAltName=DNS:www.corp.test
  leaf "$ca-victim" rsa $ca -addext subjectAltName=DNS:www.corp.test,DNS:victim.test
done
leaf corp-ca-upper rsa corp-ca -addext subjectAltName=DNS:WWW.Corp.Test.
leaf corp-ca-lookalike rsa corp-ca -addext subjectAltName=DNS:www.evilcorp.test
leaf corp-ca-excluded rsa corp-ca -addext subjectAltName=DNS:x.bad.corp.test
leaf corp-ca-wildcard rsa corp-ca -addext subjectAltName=DNS:*.corp.test
leaf corp-ca-address rsa corp-ca -addext subjectAltName=DNS:www.corp.test,IP:10.1.2.3
leaf corp-ca-other-address rsa corp-ca -addext subjectAltName=DNS:www.corp.test,IP:192.168.0.1
leaf corp-ca-address-only rsa corp-ca -addext subjectAltName=IP:10.1.2.3
leaf corp-ca-mail rsa corp-ca -addext subjectAltName=DNS:www.corp.test,email:a@corp.test
below victim.test rsa corp-ca -addext basicConstraints=CA:FALSE
below www.corp.test rsa corp-ca -addext basicConstraints=CA:FALSE
leaf mail-ca-www rsa mail-ca -addext subjectAltName=DNS:www.corp.test
below no-ten-ca ec restricting-root -addext 'nameConstraints=excluded;IP:10.0.0.0/255.0.0.0'
leaf no-ten-ca-ten rsa no-ten-ca -addext subjectAltName=IP:10.0.0.5
leaf no-ten-ca-mapped-ten rsa no-ten-ca -addext subjectAltName=IP:::ffff:10.0.0.5
leaf no-ten-ca-ipv6 rsa no-ten-ca -addext subjectAltName=IP:2001:db8::a00:5
leaf mail-ca-mail rsa mail-ca -addext subjectAltName=email:a@corp.test
below short-ca rsa512 restricting-root
leaf below-short-ca rsa short-ca
leaf short-leaf rsa512 restricting-root
openssl x509 -in restricting-root.crt -outform DER -out restricting-root.der

seq 2000 >message
sign="openssl cms -sign -binary -in message -signer leaf.crt -inkey rsa.key -outform DER"
$sign -nodetach -out signed.cms
$sign -nodetach -stream -out signed-stream.cms
$sign -keyid -noattr -out signed-keyid.cms
$sign -nocerts -out signed-nocerts.cms
encrypt="openssl cms -encrypt -binary -aes128 -in message -outform DER -recip leaf.crt"
$encrypt -out enveloped.cms
$encrypt -stream -keyid -keyopt rsa_padding_mode:oaep -keyopt rsa_oaep_md:sha256 -keyopt rsa_mgf1_md:sha384 \
  -keyopt rsa_oaep_label:0102 -out enveloped-oaep.cms

# SSH keys. puttygen imports no EdDSA key from openssl, so those two are keys of their own.
printf secret >password
for type in rsa dsa ec; do puttygen $type.traditional.pem -C note -o $type.v3.ppk; done
for type in ed25519 ed448; do puttygen -q -t $type -C note --new-passphrase /dev/null -o $type.v3.ppk; done
for type in rsa dsa ec ed25519 ed448; do
  puttygen $type.v3.ppk -L -o $type.ssh-line
  puttygen $type.v3.ppk -p -o $type.ssh-block
  puttygen $type.v3.ppk -O private-openssh-new -o $type.openssh
  puttygen $type.v3.ppk --reencrypt --ppk-param version=2 -o $type.v2.ppk
  encrypt="puttygen $type.v3.ppk -P --new-passphrase password"
  $encrypt --ppk-param version=2 -o $type.v2-aes.ppk
  for kdf in argon2d argon2i argon2id; do
    $encrypt --ppk-param kdf=$kdf,memory=32,passes=2,parallelism=2 -o $type.v3-$kdf.ppk
  done
done
for type in rsa dsa; do
  puttygen $type.v3.ppk -O private-sshcom -o $type.sshcom
  puttygen $type.v3.ppk -P --new-passphrase password -O private-sshcom -o $type.sshcom-3des
done
reencrypt() { install -m 600 "$1.openssh" "$1.openssh-$2" && ssh-keygen -q -p -N secret -a 1 -Z "$2" -f "$1.openssh-$2"; }
for type in rsa dsa ec ed25519; do reencrypt $type aes256-ctr >&2; done
for cipher in aes256-cbc aes128-ctr aes256-gcm@openssh.com; do reencrypt ed25519 $cipher >&2; done
# Each tool's own costs, which its users get unless they ask for others.
ssh-keygen -q -t ed25519 -N secret -C note -f ed25519.default-costs.openssh
puttygen -q -t ed25519 -C note --new-passphrase password -o ed25519.default-costs.ppk

cp "$source"/jwk/*.json .

touch complete
