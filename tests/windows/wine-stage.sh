#!/usr/bin/env bash
# The Windows stage: cross-builds the plug-in DLLs (interface 10 and 11 on
# Vimba, interface 11 on Vimba X), the simulated camera runtime DLLs
# (VimbaCPP.dll, and VmbCPP.dll, Vimba X's face of the same simulator), the
# host runner and the tests with mingw-w64, checks that each plug-in DLL
# exports exactly the three undecorated functions and needs nothing at load
# but Windows' own DLLs (its camera API's is delay-loaded), runs the tests
# under Wine, and runs the host runner on each DLL through a scenario:
# creation, cooks, "Active" off and on, one "Reset" pulse with the real
# 2500 ms wait, destruction. Every picture the host shows must be the
# camera's frame it carries, pixel for pixel, and frames of a capture started
# again must be shown after "Active" comes back on and after the reset; none
# while "Active" is off. Then each DLL without its camera runtime, with it
# beside the plug-in only, and with one beside it that lacks a function the
# node calls; and, for Vimba X, the runtime in the folder VIMBA_X_HOME names
# and the order of the places the plug-in looks in.
#
# Where the cross tools or Wine cannot be had, the stage says so and is
# skipped; under CI (CI=true) that is a failure.
set -euo pipefail
cd "$(dirname "$0")/../.."

skip() {
    if [ "${CI:-}" = "true" ]; then
        echo "=== windows: FAILED: $1 (CI must not skip this stage)" >&2
        exit 1
    fi
    echo "=== windows: SKIPPED: $1"
    exit 0
}

bash tools/install-deps.sh g++-mingw-w64-x86-64-posix wine64 ||
    skip "cannot install g++-mingw-w64-x86-64-posix and wine64"
wine=$(command -v wine64 || true)
[ -n "${wine}" ] || wine=/usr/lib/wine/wine64
[ -x "${wine}" ] || skip "wine64 is not installed"
command -v x86_64-w64-mingw32-g++-posix >/dev/null || skip "the mingw-w64 compiler is not installed"

export WINEPREFIX="$(pwd)/build/windows/wineprefix" WINEDEBUG=-all
# Wine hands the environment to the programs it runs: only the runs below
# that mean to name a Vimba X folder set one.
unset VIMBA_X_HOME
wineserver="$(dirname "${wine}")/wineserver64"
[ -x "${wineserver}" ] || wineserver=$(command -v wineserver64 || command -v wineserver || true)
[ -n "${wineserver}" ] || skip "wineserver is not installed"

# The tests run in parallel. On a fresh prefix each of them would create it
# and start a server of its own, and Debian's wineserver wrapper ends the
# server as soon as its last client leaves: a test that connects while the
# server is going away fails before it runs. So one server is started for the
# whole stage and the prefix is made here, once. Wine's own services start
# with the prefix, their output away from ctest's pipes (a service that kept a
# test's output open would keep ctest waiting for it).
echo "=== windows: one persistent Wine server and the prefix"
mkdir -p "${WINEPREFIX}"
"${wineserver}" -p
trap '"${wineserver}" -k 2>/dev/null || true' EXIT
"${wine}" wineboot --init </dev/null >/dev/null 2>&1 || true

echo "=== windows: cross build and tests under Wine"
cmake --workflow --preset windows
bin=build/windows/bin

# What differs between the camera APIs' runtimes here: the DLL the plug-in
# delay-loads, what it needs beside it (Vimba X's VmbCPP.dll needs VmbC.dll;
# the simulated VmbCPP.dll needs the simulator, VimbaCPP.dll, in its place),
# the build of it lacking a function the node calls (VimbaSystem::Shutdown,
# VmbSystem::Shutdown: called only as the node goes) and the node's texts.
camera_api() {
    case "$1" in
    vimba)
        runtime=VimbaCPP.dll
        runtime_needs=
        lacking_dll=${bin}/lacking-export/VimbaCPP.dll
        no_api='No Vimba'
        not_found='VimbaCPP.dll not found (install the Vimba runtime, or put its VimbaCPP.dll and VimbaC.dll beside the plug-in)'
        lacks='VimbaCPP.dll lacks _ZN3AVT6VmbAPI11VimbaSystem8ShutdownEv (an older or other build: install the Vimba 6 runtime, or put its VimbaCPP.dll and VimbaC.dll beside the plug-in)'
        ;;
    vimbax)
        runtime=VmbCPP.dll
        runtime_needs=VimbaCPP.dll
        lacking_dll=${bin}/lacking-export-vmbcpp/VmbCPP.dll
        no_api='No Vimba X'
        not_found='VmbCPP.dll not found (install Vimba X, or put its VmbCPP.dll and VmbC.dll beside the plug-in)'
        lacks='VmbCPP.dll lacks _ZN6VmbCPP9VmbSystem8ShutdownEv (an older or other build: install Vimba X, or put its VmbCPP.dll and VmbC.dll beside the plug-in)'
        ;;
    *)
        echo "unknown camera API $1" >&2
        exit 1
        ;;
    esac
}

# Copies the camera runtime (the DLL the plug-in loads, and what it needs)
# into a folder: put_runtime FOLDER [DLL], DLL the build of it to copy.
put_runtime() {
    local folder=$1 dll=${2:-${bin}/${runtime}}
    mkdir -p "${folder}"
    cp "${dll}" "${folder}/${runtime}"
    [ -z "${runtime_needs}" ] || cp "${bin}/${runtime_needs}" "${folder}/"
}

# Each plug-in DLL: its host interface and camera API.
plugins=("10 Kestrik_TOP.dll vimba" "11 Kestrik_TOP11.dll vimba" "11 Kestrik_TOP11_VimbaX.dll vimbax")

# Each plug-in DLL exports exactly the three undecorated functions and
# needs nothing at load but Windows' own DLLs (the camera API's is
# delay-loaded, see below).
check_dll() {
    local name=$1 api=$2
    camera_api "${api}"
    echo "=== windows: exports and imports of ${name}"
    local dump exports imports
    dump=$(x86_64-w64-mingw32-objdump -p "${bin}/${name}")
    exports=$(printf '%s\n' "${dump}" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
        sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p' | sort | tr '\n' ' ')
    if [ "${exports}" != "CreateTOPInstance DestroyTOPInstance FillTOPPluginInfo " ]; then
        echo "${name} exports: ${exports:-nothing}; expected exactly the three functions" >&2
        exit 1
    fi
    imports=$(printf '%s\n' "${dump}" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort | tr '\n' ' ')
    for dll in ${imports}; do
        case "${dll}" in
        KERNEL32.dll | msvcrt.dll) ;;
        *)
            echo "${name} needs ${dll} at load; it may need only Windows' own DLLs (the camera API's is delay-loaded)" >&2
            exit 1
            ;;
        esac
    done
    # The delay-import descriptor names the DLL the helper loads (GNU ld
    # lists it in no directory objdump shows): this camera API's, never the
    # other's.
    local names
    names=$(strings -a "${bin}/${name}" | grep -x -e 'VimbaCPP\.dll' -e 'VmbCPP\.dll' | sort -u | tr '\n' ' ')
    if [ "${names}" != "${runtime} " ]; then
        echo "${name} names ${names:-no camera API DLL}; expected only ${runtime}, delay-loaded" >&2
        exit 1
    fi
    echo "exports: ${exports}"
    echo "imports: ${imports}"
    echo "delay-loads: ${runtime}"
}

for plugin in "${plugins[@]}"; do
    read -r interface dll api <<<"${plugin}"
    check_dll "${dll}" "${api}"
done

# The host runner on each plug-in DLL under Wine: creation, cooks,
# "Active" off and on, one "Reset" pulse with the real 2500 ms wait,
# destruction; every picture the host shows compared with the camera's frame.
run_plugin() {
    local interface=$1 dll=$2
    echo "=== windows: the host runner on ${dll} (interface ${interface}) under Wine"
    out=$("${wine}" "${bin}/kestrik-run.exe" --interface "${interface}" --cooks 360 --rate 60 --camera-fps 30 \
        --active-off 40 --active-on 70 --reset 120 --check-pictures "${bin}/${dll}" 2>&1 | tr -d '\r')
    printf '%s\n' "${out}"

    status_lines='Vimba Startup!
Vimba shutdown!
No Vimba
No Vimba X
Cannot find cameras!
Camera Found
Set pixel format Mono8
End capture
Closed Camera
Reset pulsed
Resetting device
Reset done!
Reset timed out'
    expected='Vimba Startup!
Camera Found
End capture
Closed Camera
Camera Found
Reset pulsed
Resetting device
Reset done!
End capture
Closed Camera
Camera Found
End capture
Closed Camera
Vimba shutdown!'
    seen=$(printf '%s\n' "${out}" | grep -x -F -f <(printf '%s\n' "${status_lines}") || true)
    if [ "${seen}" != "${expected}" ]; then
        echo "status lines under Wine:" >&2
        printf '%s\n' "${seen}" >&2
        echo "expected:" >&2
        printf '%s\n' "${expected}" >&2
        exit 1
    fi
    frames=$(printf '%s\n' "${out}" | sed -n 's/^frames in the host buffer: \([0-9]*\).*/\1/p')
    seconds=$(printf '%s\n' "${out}" | sed -n 's/^cooks: 360 in \([0-9.]*\) s$/\1/p')
    shown=$(printf '%s\n' "${out}" | sed -n "s/^pictures: \([0-9]*\) shown, \([0-9]*\) not the camera's frame$/\1 \2/p")
    read -r checked wrong <<<"${shown:-0 -1}"
    if [ "${wrong}" != "0" ] || [ "${checked}" -eq 0 ]; then
        if [ -z "${shown}" ]; then
            echo "the summary under Wine has no picture check" >&2
        else
            echo "the host's pictures under Wine: ${checked} shown, ${wrong} not the camera's frame" >&2
        fi
        printf '%s\n' "${out}" | grep '^first wrong picture: ' >&2 || true
        exit 1
    fi
    # Frames shown after each event, and of those the frames of a capture that
    # started after it: "after EVENT at cook N: SHOWN frame(s) shown, AFTER ...".
    after() {
        printf '%s\n' "${out}" | sed -n "s/^after $1 at cook $2: \([0-9]*\) frame(s) shown, \([0-9]*\) after capture started again$/\\$3/p"
    }
    for phase in "start 0" "Active = 1 70" "Reset 120"; do
        event=${phase% *}
        cook=${phase##* }
        restarted=$(after "${event}" "${cook}" 2)
        if [ -z "${restarted}" ] || [ "${restarted}" -eq 0 ]; then
            echo "no frame of a capture started again was shown after ${event} at cook ${cook}" >&2
            exit 1
        fi
    done
    while_off=$(after "Active = 0" 40 1)
    if [ "${while_off:-x}" != "0" ]; then
        echo "the host showed ${while_off:-an unknown number of} new frame(s) while \"Active\" was off" >&2
        exit 1
    fi
    # 360 cooks at 60 Hz take 6 s. The reset runs on its own worker, its 2500 ms
    # wait included, and restarts capture before the run ends ("Camera Found"
    # above); had it blocked the host's thread, the run would take 8.5 s.
    if [ -z "${seconds}" ] || ! awk -v s="${seconds}" 'BEGIN { exit !(s >= 5.9 && s < 8.0) }'; then
        echo "the run took ${seconds:-?} s: the reset blocked the host's cooks" >&2
        exit 1
    fi
    echo "=== windows: ${dll} passed (${checked} pictures, each the camera's frame; ${frames} frames in the host buffer, ${seconds} s)"
}
for plugin in "${plugins[@]}"; do
    read -r interface dll api <<<"${plugin}"
    run_plugin "${interface}" "${dll}"
done

# The plug-in where its camera runtime is not installed: the runner and the
# DLL in a folder without the runtime. The DLL delay-loads the camera API, so
# the host loads it, the node cooks and says why it shows nothing. Then,
# with the runtime beside the plug-in only (not beside the program that
# loads it, nor on the search path), the plug-in finds it there. And a
# runtime that lacks a function the plug-in calls is refused before the
# first call into it.
bare=build/windows/without-runtime

# Runs the runner from the folder without the runtime on a plug-in DLL for
# COOKS cooks: runner INTERFACE COOKS PLUGIN [VARIABLE=VALUE...], its output
# in ${out}. The variables are set for the run only.
runner() {
    local interface=$1 cooks=$2 plugin=$3
    shift 3
    out=$(env "$@" "${wine}" "${bare}/kestrik-run.exe" --interface "${interface}" --cooks "${cooks}" \
        --rate 60 "${plugin}" 2>&1 </dev/null | tr -d '\r') || true
}

# Fails unless the run cooked COOKS times without a fault and the node's
# error was TEXT from its first cook, and, with "not-started", the camera API
# never started.
expect_error() {
    local cooks=$1 text=$2 started=${3:-} what=$4
    local error="[cook 0] error: ${no_api}: ${text}"
    if ! printf '%s\n' "${out}" | grep -qxF "${error}" ||
        printf '%s\n' "${out}" | grep -qx '.*Unhandled exception.*' ||
        { [ "${started}" = not-started ] && printf '%s\n' "${out}" | grep -qx 'Vimba Startup!'; } ||
        ! printf '%s\n' "${out}" | grep -qx "cooks: ${cooks} in [0-9.]* s"; then
        printf '%s\n' "${out}" | grep -v -e '^parameter ' -e '^info ' >&2
        echo "${what}: expected ${cooks} cooks${started:+, no start of the camera API} and the line: ${error}" >&2
        exit 1
    fi
    echo "${what}: ${error}"
}

# Fails unless the camera API started and, with no simulated camera (the
# runner has no runtime beside it), found none.
expect_started() {
    local what=$1
    if ! printf '%s\n' "${out}" | grep -qx 'Vimba Startup!' ||
        ! printf '%s\n' "${out}" | grep -qxF '[cook 0] warning: Cannot find cameras!'; then
        printf '%s\n' "${out}" >&2
        echo "${what}: the plug-in did not load ${runtime}" >&2
        exit 1
    fi
    echo "${what}: started"
}

# A fresh folder holding the plug-in DLL, and what else is named.
plugin_folder() {
    local folder=$1 dll=$2
    rm -rf "${folder}"
    mkdir -p "${folder}"
    cp "${bin}/${dll}" "${folder}/"
}

runtime_missing() {
    local interface=$1 dll=$2 api=$3
    camera_api "${api}"
    echo "=== windows: ${dll} without the camera runtime"
    local dump beside lacking
    dump=$(x86_64-w64-mingw32-objdump -p "${bin}/${dll}")
    if printf '%s\n' "${dump}" | sed -n 's/^[[:space:]]*DLL Name: //p' | grep -qx "${runtime}"; then
        echo "${dll} imports ${runtime} at load; it must delay-load it" >&2
        exit 1
    fi
    rm -rf "${bare}"
    mkdir -p "${bare}"
    cp "${bin}/kestrik-run.exe" "${bin}/${dll}" "${bare}/"
    runner "${interface}" 30 "${bare}/${dll}"
    printf '%s\n' "${out}" | grep -v -e '^parameter ' -e '^info '
    expect_error 30 "${not_found}" not-started "${dll} without ${runtime}"

    beside=build/windows/runtime-beside-plugin
    plugin_folder "${beside}" "${dll}"
    put_runtime "${beside}"
    runner "${interface}" 10 "${beside}/${dll}"
    expect_started "${dll} with ${runtime} beside it only"

    # An older or other build of the runtime beside the plug-in, lacking one
    # function the node calls: the node finds it missing before its first
    # call into the DLL, says which, and makes no call; the host cooks on and
    # destroys the node. Had a call been made, the delay-load helper's
    # exception would end the host.
    lacking=build/windows/runtime-lacking-export
    plugin_folder "${lacking}" "${dll}"
    put_runtime "${lacking}" "${lacking_dll}"
    runner "${interface}" 10 "${lacking}/${dll}"
    expect_error 10 "${lacks}" not-started "${dll} beside a ${runtime} lacking a function"
}

# Where the Vimba X plug-in looks for VmbCPP.dll: beside itself, then in
# api\bin of the folder VIMBA_X_HOME names (a path with spaces and what a
# shell would read, used as a path only), then in Windows' order (first the
# folder of the program, here the runner's). Each place is shown to be
# looked in, and each before the next: a VmbCPP.dll lacking a function, where
# a place comes first, is the one refused.
vimbax_search_order() {
    local interface=$1 dll=$2
    camera_api vimbax
    echo "=== windows: where ${dll} looks for ${runtime}"
    local alone=build/windows/plugin-alone home_parent=build/windows/vimbax-home
    local home="${home_parent}/Vimba X (2026) & 100%"
    local home_windows beside
    plugin_folder "${alone}" "${dll}"
    rm -rf "${home_parent}"
    put_runtime "${home}/api/bin"
    home_windows=$("${wine}" winepath -w "$(cd "${home}" && pwd)" </dev/null | tr -d '\r')

    runner "${interface}" 10 "${alone}/${dll}" "VIMBA_X_HOME=${home_windows}"
    expect_started "${dll} with ${runtime} in %VIMBA_X_HOME%\\api\\bin"
    runner "${interface}" 10 "${alone}/${dll}" "VIMBA_X_HOME=${home_windows}\\"
    expect_started "${dll} with VIMBA_X_HOME ending in a separator"
    # Relative to the current folder, where it would be found: not looked in.
    # (The runner takes a path beginning with '/' for an option on Windows.)
    out=$(cd "${home_parent}" && env "VIMBA_X_HOME=$(basename "${home}")" "${wine}" \
        "../$(basename "${bare}")/kestrik-run.exe" --interface "${interface}" --cooks 10 --rate 60 \
        "../$(basename "${alone}")/${dll}" 2>&1 </dev/null | tr -d '\r') || true
    expect_error 10 "${not_found}" not-started "${dll} with a relative VIMBA_X_HOME"
    runner "${interface}" 10 "${alone}/${dll}" "VIMBA_X_HOME=${home_windows}\\missing"
    expect_error 10 "${not_found}" not-started "${dll} with VIMBA_X_HOME naming no Vimba X"

    # VmbCPP.dll there, but not what it needs (VmbC.dll; here the simulator).
    beside=build/windows/runtime-beside-plugin
    plugin_folder "${beside}" "${dll}"
    cp "${bin}/${runtime}" "${beside}/"
    runner "${interface}" 10 "${beside}/${dll}"
    expect_error 10 "VmbCPP.dll beside the plug-in cannot be loaded: a DLL it needs (VmbC.dll) is missing" \
        not-started "${dll} with ${runtime} beside it but not what it needs"

    rm -f "${home}/api/bin/${runtime_needs}"
    runner "${interface}" 10 "${alone}/${dll}" "VIMBA_X_HOME=${home_windows}"
    expect_error 10 "VmbCPP.dll in %VIMBA_X_HOME%\\api\\bin cannot be loaded: a DLL it needs (VmbC.dll) is missing" \
        not-started "${dll} with ${runtime} in VIMBA_X_HOME but not what it needs"
    put_runtime "${home}/api/bin"

    # Beside the plug-in before VIMBA_X_HOME.
    plugin_folder "${beside}" "${dll}"
    put_runtime "${beside}" "${lacking_dll}"
    runner "${interface}" 10 "${beside}/${dll}" "VIMBA_X_HOME=${home_windows}"
    expect_error 10 "${lacks}" not-started "${dll} with a lacking ${runtime} beside it and one in VIMBA_X_HOME"

    # VIMBA_X_HOME before Windows' order: the runner's own folder holds the
    # runtime (and gives the simulated cameras).
    rm -rf "${home_parent}"
    put_runtime "${home}/api/bin" "${lacking_dll}"
    out=$(env "VIMBA_X_HOME=${home_windows}" "${wine}" "${bin}/kestrik-run.exe" --interface "${interface}" \
        --cooks 10 --rate 60 "${alone}/${dll}" 2>&1 </dev/null | tr -d '\r') || true
    expect_error 10 "${lacks}" not-started "${dll} with a lacking ${runtime} in VIMBA_X_HOME and one beside the runner"
    # And Windows' order last: the runner's folder, without VIMBA_X_HOME.
    out=$("${wine}" "${bin}/kestrik-run.exe" --interface "${interface}" --cooks 10 --rate 60 \
        "${alone}/${dll}" 2>&1 </dev/null | tr -d '\r') || true
    if ! printf '%s\n' "${out}" | grep -qx 'Vimba Startup!' ||
        ! printf '%s\n' "${out}" | grep -qx 'Camera Found'; then
        printf '%s\n' "${out}" >&2
        echo "${dll} did not find ${runtime} beside the runner" >&2
        exit 1
    fi
    echo "${dll} with ${runtime} beside the runner only: started, camera found"
}

for plugin in "${plugins[@]}"; do
    read -r interface dll api <<<"${plugin}"
    runtime_missing "${interface}" "${dll}" "${api}"
    [ "${api}" != vimbax ] || vimbax_search_order "${interface}" "${dll}"
done
echo "=== windows: passed"
