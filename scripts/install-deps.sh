#!/usr/bin/env bash
# Installs the Debian packages the register program needs, only those missing.
set -euo pipefail
pkgs=(cmake ninja-build g++ qt6-base-dev libqt6sql6-sqlite qt6-base-dev-tools
      zlib1g-dev libsqlite3-dev libzip-dev libpugixml-dev libfreexl-dev libsodium-dev
      libgl-dev xvfb fonts-dejavu-core clang-format qt6-translations-l10n
      qt6-gtk-platformtheme   # the desktop's own file and folder choosers on GTK desktops
      libreoffice-calc-nogui  # the tests read every workbook back through LibreOffice
      libreoffice-writer-nogui # and every RTF document
      libqt6sql6-psql postgresql # a data folder's database on a PostgreSQL server; its tests start one
      libpq-dev)               # its whole tables copied through COPY
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
