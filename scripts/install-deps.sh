#!/usr/bin/env bash
# Installs every Debian package the build, the workstation and the test suite use.
# Idempotent: apt-get skips what is already installed.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  exec sudo "$0" "$@"
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends \
  build-essential cmake ninja-build pkg-config \
  clang libclang-rt-14-dev \
  libgtest-dev libgmock-dev libbenchmark-dev rapidjson-dev libsimdjson-dev \
  libsqlite3-dev sqlite3 libicu-dev libssl-dev openssl libexpat1-dev \
  tzdata \
  python3 libcurl4-openssl-dev ca-certificates \
  libsecret-1-dev gnome-keyring dbus-daemon libglib2.0-bin \
  libwebkit2gtk-4.1-dev glib-networking xvfb xauth libgl1-mesa-dri \
  libpng-dev libjpeg62-turbo-dev libwebp-dev \
  nodejs fonts-croscore fonts-roboto-unhinted fonts-paratype fonts-sil-gentiumplus \
  fonts-comfortaa librsvg2-bin netpbm poppler-utils zbar-tools dmtx-utils \
  libwebkit2gtk-4.1-dev xvfb libgl1-mesa-dri \
  libcups2-dev cups-daemon cups-client cups-filters xdg-utils \
  libglfw3-dev libimgui-dev fonts-dejavu-core
# The window's tests minimise and restore it under a small window manager, and talk X to it.
apt-get install -y -q --no-install-recommends twm libx11-dev
# The window's end-to-end test drives the real program with xdotool and keeps screenshots.
apt-get install -y -q --no-install-recommends xdotool x11-apps x11-xkb-utils imagemagick
# The node package may come without npm (Debian's own build ships it apart).
if ! command -v npm >/dev/null 2>&1; then
  apt-get install -y -q --no-install-recommends npm
fi
# The label page's libraries, exactly as the lock file pins them.
(cd "$(dirname "$0")/../src/labels/page" && npm ci --no-audit --no-fund)
