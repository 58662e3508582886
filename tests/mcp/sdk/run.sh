#!/usr/bin/env bash
# Installs the pinned MCP SDK with `npm ci` into a folder of the build (once
# per lock file) and runs the SDK client against the built yxo-sheets-cli.
# Usage: run.sh <yxo-sheets-cli> <work folder>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cli="$1"
work="$2"
# The SDK is a peer to check against, like the office programs: without
# Node or without the registry (an offline machine) the test is skipped (77).
for tool in node npm; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is needed for the MCP SDK test (Node 20 with npm)" >&2; exit 77; }
done
mkdir -p "$work"
if ! cmp -s "$here/package-lock.json" "$work/package-lock.json" || [ ! -d "$work/node_modules" ]; then
  cp "$here/package.json" "$here/package-lock.json" "$work/"
  (cd "$work" && npm ci --no-audit --no-fund --loglevel=error) ||
    { echo "skipped: the pinned MCP SDK could not be installed (offline?)" >&2; exit 77; }
fi
cp "$here/client.mjs" "$work/"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
node "$work/client.mjs" "$cli" "$scratch"
