#!/usr/bin/env bash
# Signs an update package for the update host: writes, beside the package, "<pacote>.sig" (the
# Ed25519 signature of its bytes, 64 bytes) and "<pacote>.sha256" (its digest, sha256sum form).
# Publish the three files together; the program installs only a package whose signature checks
# against the release key built into it (admin/assinatura_pacote.cpp), whose manifest
# "Quorel.versao" names a version above the installed one, and which carries the program's own
# files only (never Dados/, Fiscal/, backup/, Banco.ini or the key file).
#
#   bash scripts/assinar-pacote.sh CHAVE_PRIVADA.pem update.zip
#   bash scripts/assinar-pacote.sh --gerar-chave CHAVE_PRIVADA.pem    (a new key pair)
#
# The private key never enters the repository: keep it on the machine that makes the releases,
# readable by its owner only. --gerar-chave prints the public key's Base64, the text that goes
# into chavesDeLiberacao().
set -euo pipefail

falhar() { echo "assinar-pacote: $*" >&2; exit 2; }
command -v openssl >/dev/null 2>&1 || falhar "o openssl não está instalado (apt-get install openssl)."
RAIZ=$(cd "$(dirname "$0")/.." && pwd)

dentro_do_repositorio() {
  local c
  c=$(realpath -m "$1")
  case "$c" in "$RAIZ"/*) return 0 ;; esac
  return 1
}

publica_base64() { openssl pkey -in "$1" -pubout -outform DER | tail -c 32 | base64; }

if [ "${1:-}" = "--gerar-chave" ]; then
  chave="${2:?informe onde gravar a chave privada}"
  dentro_do_repositorio "$chave" && falhar "a chave privada não pode ficar dentro do repositório ($chave)."
  [ -e "$chave" ] && falhar "$chave já existe; não foi substituída."
  (umask 077 && openssl genpkey -algorithm ed25519 -out "$chave")
  echo "Chave privada gravada em $chave (só o dono lê)."
  echo "Chave pública (Base64, para chavesDeLiberacao()): $(publica_base64 "$chave")"
  exit 0
fi

[ $# -eq 2 ] || falhar "uso: $0 CHAVE_PRIVADA.pem PACOTE.zip"
chave="$1"
pacote="$2"
[ -r "$chave" ] || falhar "não foi possível ler a chave privada $chave."
[ -f "$pacote" ] || falhar "pacote $pacote não encontrado."
dentro_do_repositorio "$chave" && falhar "a chave privada não pode ficar dentro do repositório ($chave)."
[ "$(openssl pkey -in "$chave" -noout -text 2>/dev/null | head -n1)" = "ED25519 Private-Key:" ] \
  || falhar "$chave não é uma chave privada Ed25519."

# The program installs only a package that names its version inside the signed bytes: the
# manifest "Quorel.versao" at the root, a line "Versao=1.2.3.4" above the installed version.
versao=$(python3 -c 'import sys, zipfile
try:
    z = zipfile.ZipFile(sys.argv[1])
    print(next((l.split("=", 1)[1].strip() for l in z.read("Quorel.versao").decode("latin-1").splitlines()
                if l.lower().startswith("versao=")), ""))
except Exception:
    pass' "$pacote" 2>/dev/null || true)
[[ "$versao" =~ ^[0-9]{1,6}(\.[0-9]{1,6}){0,3}$ ]] \
  || falhar "$pacote não tem o manifesto Quorel.versao com a linha Versao=1.2.3.4 (a versão que o pacote instala)."

openssl pkeyutl -sign -inkey "$chave" -rawin -in "$pacote" -out "$pacote.sig"
# Checked at once with the public half, as the program will.
publica=$(mktemp)
trap 'rm -f "$publica"' EXIT
openssl pkey -in "$chave" -pubout -out "$publica"
openssl pkeyutl -verify -pubin -inkey "$publica" -rawin -in "$pacote" -sigfile "$pacote.sig" >/dev/null \
  || falhar "a assinatura recém-feita não confere."
(cd "$(dirname "$pacote")" && sha256sum "$(basename "$pacote")" > "$(basename "$pacote").sha256")
echo "Assinado: $pacote.sig e $pacote.sha256, versão $versao (chave pública $(publica_base64 "$chave"))."
