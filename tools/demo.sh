#!/usr/bin/env bash
# The main job: builds everything (optimised), then runs the plug-in in the
# host runner on a simulated GigE colour camera of 1936 x 1216 for a few
# seconds, with one "Reset" pulse, once for each host interface: 11 (host
# builds 2023.10000 and later, Kestrik_TOP11) and 10 (builds up to
# 2021.30000, Kestrik_TOP). Leaves pictures of what the host shows in
# out/pictures/v11 and out/pictures/v10. Further options go to both runs.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake --preset release
cmake --build --preset release
rm -rf out/pictures
for interface in 11 10; do
    echo "=== interface ${interface}"
    ./build/release/bin/kestrik-run --interface "${interface}" --family gige --size 1936x1216 \
        --seconds 6 --reset 2s --out "out/pictures/v${interface}" --png-every 60 "$@"
done
echo "pictures of what the host showed: $(pwd)/out/pictures/v11 and v10 (last.png is the final one)"
