#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks a manual page ($1) against its program ($2): every option the page
# documents is accepted, as --name VALUE and as --name=VALUE, and every option
# that --help lists is documented; its version is the program's.
set -u
page="$1"
program="$2"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT

fail() { echo "FAIL: $*"; cat "$out"; exit 1; }

# The options in the page's source, e.g. "\-\-frames", as --frames; and the
# value each option takes from its ".BI \-\-name " VALUE"" entry.
documented="$(grep -o '\\-\\-[a-z][a-z0-9-]*' "$page" | sed 's/\\-/-/g' | sort -u)"
[ -n "$documented" ] || fail "$page documents no options"
value_of() {
  sed -n "s/^\.BI \\\\-\\\\-${1#--} \"[[:space:]]*\([^\"]*\)\".*/\1/p" "$page" | head -n 1 | sed 's/\\-/-/g'
}
sample_for() {  # a value of the documented kind
  case "$1" in
    N) echo 1 ;;
    A-B) echo 0-1 ;;
    FILE) echo out.file ;;
    *) echo "UNKNOWN-VALUE-KIND-$1" ;;
  esac
}

for option in $documented; do
  placeholder="$(value_of "$option")"
  if [ -n "$placeholder" ]; then
    sample="$(sample_for "$placeholder")"
    forms="$option $sample|$option=$sample"
  else
    forms="$option"
  fi
  old_ifs="$IFS"; IFS='|'
  for form in $forms; do
    IFS="$old_ifs"
    # shellcheck disable=SC2086
    "$program" $form --help >"$out" 2>&1 </dev/null
    status=$?
    # --help after the option shows the usage; --version itself stops before it.
    [ "$status" -eq 0 ] && head -n 1 "$out" | grep -Eq '^Usage:|^[a-z-]+ \(Orbitals\) ' ||
      fail "$(basename "$program") does not accept '$form' from $(basename "$page") (status $status)"
  done
  IFS="$old_ifs"
done

"$program" --help >"$out" 2>&1 </dev/null || fail "--help failed"
for option in $(grep -o -- '--[a-z][a-z0-9-]*' "$out" | sort -u); do
  echo "$documented" | grep -qx -- "$option" || fail "$option of --help is not in $(basename "$page")"
done
grep -q -- ' -h, --help' "$out" && ! grep -q '^\.BR \\-h ", " \\-\\-help' "$page" && fail "-h is not in $(basename "$page")"

# The page's footer names the version that --version prints.
"$program" --version >"$out" 2>&1 </dev/null || fail "--version failed"
version="$(sed -n 's/^[a-z-]* (Orbitals) //p' "$out")"
[ -n "$version" ] || fail "--version gives no version"
grep -q "^\.TH .* \"Orbitals $version\" " "$page" || fail "$(basename "$page") does not say Orbitals $version: $(grep '^\.TH' "$page")"
exit 0
