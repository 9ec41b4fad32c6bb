#!/usr/bin/env bash
# Every text the packer's sources mark for translation has a translation, neither missing
# nor fuzzy, in each po/LANG.po: a new message without one fails here, not in front of a
# user. (po/extract-messages.sh makes the template; msgcmp compares.)
#
# usage: translations_complete.sh SOURCE_ROOT
set -euo pipefail
root=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/quillspan-po-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$root/po/extract-messages.sh" "$root" "$work/quillspan.pot"
status=0
for po in "$root"/po/*.po; do
  msgcmp "$po" "$work/quillspan.pot" || { echo "FAILED: $po lacks translations" >&2; status=1; }
done
[ $status -eq 0 ] && echo "translations complete: ok"
exit $status
