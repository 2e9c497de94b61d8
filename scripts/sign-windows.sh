#!/usr/bin/env bash
# Signs Windows programs in place with Debian's osslsigncode (Authenticode,
# SHA-256), with the certificate the environment names:
#
#   QUENORA_SIGN_PKCS12         the certificate and its key, a PKCS#12 file
#   QUENORA_SIGN_PASSWORD       its password (may be empty)
#   QUENORA_SIGN_TIMESTAMP_URL  optional: an RFC 3161 timestamp server, so the
#                               signature stays valid after the certificate expires
#
#   bash scripts/sign-windows.sh FILE...
#
# A file signed before gets the new signature instead. Fails, leaving the
# file as it was, when any step fails.
set -euo pipefail

if [ -z "${QUENORA_SIGN_PKCS12:-}" ]; then
  echo "sign-windows: QUENORA_SIGN_PKCS12 names no certificate" >&2
  exit 2
fi
if [ ! -r "$QUENORA_SIGN_PKCS12" ]; then
  echo "sign-windows: cannot read $QUENORA_SIGN_PKCS12" >&2
  exit 2
fi
if ! command -v osslsigncode >/dev/null; then
  echo "sign-windows: osslsigncode not found; install the osslsigncode package" >&2
  exit 1
fi

for file in "$@"; do
  # osslsigncode writes a new file only; it goes beside the original, then
  # over it.
  work="$(mktemp -d "$(dirname "$file")/.signing.XXXXXX")"
  signed="$work/$(basename "$file")"
  args=(sign -pkcs12 "$QUENORA_SIGN_PKCS12" -h sha256 -n Quenora -in "$file" -out "$signed")
  # The password through a file, not the command line other users can read.
  pass_file="$(mktemp)"
  printf '%s' "${QUENORA_SIGN_PASSWORD:-}" >"$pass_file"
  args+=(-readpass "$pass_file")
  if [ -n "${QUENORA_SIGN_TIMESTAMP_URL:-}" ]; then
    args+=(-ts "$QUENORA_SIGN_TIMESTAMP_URL")
  fi
  status=0
  osslsigncode "${args[@]}" >/dev/null || status=$?
  rm -f "$pass_file"
  if [ "$status" -ne 0 ]; then
    rm -rf "$work"
    echo "sign-windows: signing $file failed" >&2
    exit 1
  fi
  chmod --reference="$file" "$signed"
  mv -f "$signed" "$file"
  rmdir "$work"
  echo "sign-windows: signed $file"
done
