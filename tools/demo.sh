#!/usr/bin/env bash
# The main job: builds everything (optimised), then runs the plug-in in the
# host runner on a simulated colour camera for a few seconds, with one
# "Reset" pulse, and leaves pictures of what the host shows in out/pictures.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake --preset release
cmake --build --preset release
rm -rf out/pictures
./build/release/bin/kestrik-run --seconds 6 --reset 2s --out out/pictures --png-every 60 "$@"
echo "pictures of what the host showed: $(pwd)/out/pictures (last.png is the final one)"
