#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build and the tests need and
# the machine lacks. Needs root (or sudo) only when something is missing.
#
#   install-deps.sh [--bench] [PACKAGE...]
#
# --bench adds what the benchmarks compare against beyond the build's own
# needs: OpenCV's development files, for the demosaic benchmark. Any other
# argument is one more Debian package to install.
set -euo pipefail

extra=()
for arg in "$@"; do
    case "$arg" in
    --bench) extra+=(libopencv-dev) ;;
    *) extra+=("$arg") ;;
    esac
done

packages=(
    cmake ninja-build g++ clang binutils pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    libstb-dev nlohmann-json3-dev libcli11-dev libyuv-dev
    libclang-rt-14-dev
    ${extra[@]+"${extra[@]}"}
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ "${#missing[@]}" -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
