#!/usr/bin/env bash
# The main job: builds everything (optimised), then runs the plug-in in the
# host runner on a simulated GigE colour camera of 1936 x 1216 for a few
# seconds, with one "Reset" pulse, three times: interface 11 (host builds
# 2023.10000 and later) on Vimba X (Kestrik_TOP11_VimbaX), interface 11 on
# Vimba (Kestrik_TOP11), and interface 10 (builds up to 2021.30000, on Vimba:
# Kestrik_TOP). Leaves pictures of what the host shows in
# out/pictures/v11-vimbax, out/pictures/v11-vimba and out/pictures/v10.
# Further options go to every run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake --preset release
cmake --build --preset release
rm -rf out/pictures
for run in "11 vimbax" "11 vimba" "10 vimba"; do
    read -r interface api <<<"${run}"
    name="v${interface}"
    if [ "${interface}" = 11 ]; then
        name="v${interface}-${api}"
    fi
    echo "=== interface ${interface} on ${api}"
    ./build/release/bin/kestrik-run --interface "${interface}" --camera-api "${api}" \
        --family gige --size 1936x1216 --seconds 6 --reset 2s --out "out/pictures/${name}" \
        --png-every 60 "$@"
done
echo "pictures of what the host showed: $(pwd)/out/pictures/{v11-vimbax,v11-vimba,v10}" \
    "(last.png is the final one)"
