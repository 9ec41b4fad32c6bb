#!/usr/bin/env bash
# Writes the template of every text the packer translates: its own (marked with Translate,
# TranslatePlural, TranslateInContext and N_), then the package library's error texts,
# which the packer shows translated by their English (src/packer/read/package_error_text.cpp).
#
# usage: extract-messages.sh SOURCE_ROOT OUTPUT.pot
set -euo pipefail
root=$1
pot=$2
cd "$root"
xgettext --language=C++ --from-code=UTF-8 --add-comments=TRANSLATORS: \
  --keyword=Translate --keyword=TranslatePlural:1,2 --keyword=TranslateInContext:1c,2 \
  --keyword=N_ --sort-by-file -o "$pot" src/packer/*/*.cpp
xgettext --language=C++ --from-code=UTF-8 --join-existing --keyword \
  --keyword=PackageError --keyword=ReadError --keyword=PayloadCutOffError \
  --sort-by-file -o "$pot" src/package/*.cpp
# The executable and icon faults of src/pe, which the packer shows translated by their
# English (stub_resources.cpp): that file holds nothing but them.
xgettext --language=C++ --from-code=UTF-8 --join-existing --extract-all \
  --sort-by-file -o "$pot" src/pe/pe_error.cpp
