#!/usr/bin/env bash
# Runs every test of the label page: the engine's tables and the built page making real PDFs.
set -euo pipefail
cd "$(dirname "$0")/../../.."
exec node --test tests/labels/page/
