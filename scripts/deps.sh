#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Brivola need, only those missing.
set -euo pipefail
# firebird3.0-server: tests start its binary as their own server on a free loopback port, with their
# own configuration; the package's system service is neither used nor needed.
# python3-openpyxl: the export tests read the written spreadsheets back with it.
# qt6-translations-l10n: Qt's own dialogs (print, file, page set-up) in Italian.
# dpkg-dev, file, debootstrap: the Debian package (CPack) and its test in a fresh root.
PKGS=(g++ cmake ninja-build qt6-base-dev libgl-dev firebird-dev libfbclient2 firebird3.0-server-core
      firebird3.0-server firebird3.0-utils libxlsxwriter-dev libgcrypt20-dev poppler-utils fonts-dejavu-core
      python3-openpyxl qt6-translations-l10n dpkg-dev file debootstrap)
missing=()
for p in "${PKGS[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
