#!/usr/bin/env bash
# Installs the Debian packages the build needs (and, with "test", what the
# tests need too). Does nothing when everything is already there.
set -euo pipefail

build_pkgs=(cmake g++ make ninja-build lld pkg-config qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql
  libgl-dev libzip-dev libsqlite3-dev libsodium-dev libpq-dev libshp-dev libjpeg62-turbo-dev
  fonts-wqy-microhei qt6-translations-l10n)
test_pkgs=(postgresql postgresql-client xvfb xauth python3 python3-xlrd python3-xlwt
  libreoffice-calc-nogui poppler-utils tzdata)

want=("${build_pkgs[@]}")
if [[ "${1:-}" == "test" ]]; then want+=("${test_pkgs[@]}"); fi

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
