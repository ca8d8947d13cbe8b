#!/usr/bin/env bash
# Builds the workstation in release mode and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBROVIK_TESTS=OFF
cmake --build build/release -j "$(nproc)"
exec ./build/release/brovik-retail "$@"
