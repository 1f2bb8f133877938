#!/usr/bin/env bash
# Draws the layer diagram of docs/architecture.md (docs/architecture.svg) from its
# source docs/architecture.dot with Graphviz's dot. Run it after changing the source
# and commit both.
set -euo pipefail
cd "$(dirname "$0")/.."
dot -Tsvg docs/architecture.dot -o docs/architecture.svg
