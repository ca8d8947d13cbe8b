#!/usr/bin/env bash
# Builds the workstation in release mode and starts it against the built-in server address.
#
#   ./scripts/run.sh           the workstation, with the user's own data folder and keyring
#   ./scripts/run.sh --demo    also starts the stand-in web service (demo account, catalogue
#                              and photos) and the stand-in ATOL register on loopback and a CUPS
#                              server of its own with a label printer, and points the workstation
#                              at them with a data folder and keyring of its own, removed when it
#                              ends; sign in as demo@brovik.test / brovik-demo
#   DEMO_REGISTER=viki ./scripts/run.sh --demo
#                              the same with the stand-in VikiDriver service as the stores' register
set -euo pipefail
cd "$(dirname "$0")/.."
demo=OFF
if [ "${1:-}" = "--demo" ]; then
  demo=ON
  shift
fi
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBROVIK_TESTS=OFF -DBROVIK_DEMO="$demo" >/dev/null
cmake --build build/release -j "$(nproc)"
if [ "$demo" = OFF ]; then
  exec ./build/release/brovik-retail "$@"
fi

folder=$(mktemp -d -t brovik-demo-XXXXXX)
trap 'rm -rf "$folder"' EXIT
echo "Демо: вход demo@brovik.test / brovik-demo (или 2fa@brovik.test / brovik-2fa, код 246810);"
if [ "${DEMO_REGISTER:-atol}" = viki ]; then register="Дримкас / Viki Print · VikiDriver"; else register="АТОЛ"; fi
echo "магазины «Тверская, 12» и «Невский, 48», касса $register (заглушка). Данные демо: $folder"
echo "Этикетки: принтер «Brovik-Labels»; каждая напечатанная этикетка — PDF-файл в $folder/labels"
tests/app/demo_session.sh "$folder" "$PWD/build/release/tests/stand_ins/atol/libfptr10.so" \
  ./build/release/register_connection ./build/release/private_printer ./build/release/brovik-retail "$@"
