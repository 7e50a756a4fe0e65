#!/usr/bin/env bash
# Builds the app, starts the local app server on a free loopback port with demo online
# parameters and records, and runs the app headless through a short tour of its screens
# (scripts/demo/scenario.txt), leaving a PNG of each screen in an output folder.
#
#   scripts/run.sh [OUTPUT_FOLDER]     (default: a new folder under the temporary folder)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target zembu zembu-server

out="${1:-$(mktemp -d "${TMPDIR:-/tmp}/zembu-screens.XXXXXX")}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/zembu-run.XXXXXX")"
server_pid=""
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
  fi
  rm -rf "$work"
}
trap stop_server EXIT

# Online parameters of the demo: the free rate offer on, Alipay and the store as channels.
build/zembu-server --port 0 --settings config/development.json --data "$work/server" \
  --status 1 --payments alipay,apple --seed-records scripts/demo/records.json \
  >"$work/server.out" 2>"$work/server.log" &
server_pid=$!
base=""
for _ in $(seq 1 200); do
  base="$(sed -n 's/^listening on //p' "$work/server.out" | head -n 1)"
  [ -n "$base" ] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$base" ]; then
  echo "the local app server did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi
echo "local app server: $base"

# The app runs in the output folder, so the scenario's shots land there.
(cd "$out" && ZEMBU_ServerBaseURL="$base" ZEMBU_AvatarBaseURL="$base" \
  "$root/build/zembu" --headless --data-dir "$work/app" --settings "$root/config/development.json" \
  --script "$root/scripts/demo/scenario.txt" 2>"$work/app.log") || {
  status=$?
  echo "the scenario failed (exit status $status); the app's log:" >&2
  tail -n 40 "$work/app.log" >&2
  exit "$status"
}

echo "screenshots: $out"
ls "$out"
