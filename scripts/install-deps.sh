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
  libgtest-dev libgmock-dev libbenchmark-dev rapidjson-dev \
  libsqlite3-dev sqlite3 libicu-dev libssl-dev openssl \
  libcurl4-openssl-dev ca-certificates python3 \
  tzdata
