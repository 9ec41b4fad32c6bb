#!/usr/bin/env bash
# Makes the signed package that signed_package_test.cpp extracts through the stub's engine:
# a small tree packed by the Windows build of the packer (under Wine), then signed by
# osslsigncode with a throw-away certificate made here, and checked by it.
#
# usage: signed_fixture.sh WINE_RUN PACKER_EXE FOLDER
set -euo pipefail
wine_run=$1
packer=$2
folder=$3

rm -rf "$folder"
mkdir -p "$folder/entrada/sub/mais fundo"
cd "$folder"
printf 'Leia-me\r\n' > entrada/leia.txt
head -c 200000 /dev/urandom > entrada/sub/dados.bin
: > entrada/sub/vazio.txt
printf 'fundo' > "entrada/sub/mais fundo/c.txt"

"$wine_run" "$packer" pack entrada -o pacote.exe --title "Pacote assinado" > /dev/null
openssl req -x509 -newkey rsa:2048 -nodes -keyout chave.pem -out certificado.pem -days 1 \
  -subj "/CN=Quillspan test" 2> /dev/null
osslsigncode sign -certs certificado.pem -key chave.pem -in pacote.exe -out assinado.exe \
  > /dev/null
osslsigncode verify -CAfile certificado.pem assinado.exe > /dev/null
