#!/usr/bin/env bash
# The Windows stage: cross-builds the plug-in DLL, the simulated camera
# runtime DLL, the host runner and the tests with mingw-w64, checks that the
# DLL exports exactly the three undecorated functions and needs nothing but
# Windows' own DLLs and the camera API's, runs the tests under Wine, and runs
# the host runner on the DLL through a scenario: creation, cooks, "Active" off
# and on, one "Reset" pulse with the real 2500 ms wait, destruction. Every
# picture the host shows must be the camera's frame it carries, pixel for
# pixel, and frames of a capture started again must be shown after "Active"
# comes back on and after the reset; none while "Active" is off. Then each
# DLL without the camera runtime, with it beside the plug-in only, and with a
# VimbaCPP.dll beside it that lacks a function the node calls.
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

# Each interface's DLL exports exactly the three undecorated functions and
# needs nothing at load but Windows' own DLLs (the camera API's is
# delay-loaded, see below).
check_dll() {
    local name=$1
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
    echo "exports: ${exports}"
    echo "imports: ${imports}"
}
check_dll Kestrik_TOP.dll
check_dll Kestrik_TOP11.dll

# The host runner on each interface's DLL under Wine: creation, cooks,
# "Active" off and on, one "Reset" pulse with the real 2500 ms wait,
# destruction; every picture the host shows compared with the camera's frame.
run_interface() {
    local interface=$1
    echo "=== windows: the host runner on interface ${interface}'s DLL under Wine"
    out=$("${wine}" "${bin}/kestrik-run.exe" --interface "${interface}" --cooks 360 --rate 60 --camera-fps 30 \
        --active-off 40 --active-on 70 --reset 120 --check-pictures 2>&1 | tr -d '\r')
    printf '%s\n' "${out}"

    status_lines='Vimba Startup!
Vimba shutdown!
No Vimba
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
    echo "=== windows: interface ${interface} passed (${checked} pictures, each the camera's frame; ${frames} frames in the host buffer, ${seconds} s)"
}
run_interface 10
run_interface 11

# The plug-in where the camera runtime is not installed: the runner and the
# DLL in a folder without VimbaCPP.dll. The DLL delay-loads the camera API,
# so the host loads it, the node cooks and says why it shows nothing. Then,
# with VimbaCPP.dll beside the plug-in only (not beside the program that
# loads it, nor on the search path), the plug-in finds it there. And a
# VimbaCPP.dll that lacks a function the plug-in calls is refused before the
# first call into it.
runtime_missing() {
    local interface=$1 dll=$2
    echo "=== windows: ${dll} without the camera runtime"
    local dump bare beside lacking out error
    dump=$(x86_64-w64-mingw32-objdump -p "${bin}/${dll}")
    if printf '%s\n' "${dump}" | sed -n 's/^[[:space:]]*DLL Name: //p' | grep -qx VimbaCPP.dll; then
        echo "${dll} imports VimbaCPP.dll at load; it must delay-load it" >&2
        exit 1
    fi
    bare=build/windows/without-runtime
    rm -rf "${bare}"
    mkdir -p "${bare}"
    cp "${bin}/kestrik-run.exe" "${bin}/${dll}" "${bare}/"
    out=$("${wine}" "${bare}/kestrik-run.exe" --interface "${interface}" --cooks 30 --rate 60 2>&1 |
        tr -d '\r') || {
        printf '%s\n' "${out}" >&2
        echo "the runner did not run ${dll} without VimbaCPP.dll" >&2
        exit 1
    }
    printf '%s\n' "${out}" | grep -v -e '^parameter ' -e '^info '
    error='[cook 0] error: No Vimba: VimbaCPP.dll not found (install the Vimba runtime, or put its VimbaCPP.dll and VimbaC.dll beside the plug-in)'
    if ! printf '%s\n' "${out}" | grep -qxF "${error}" ||
        ! printf '%s\n' "${out}" | grep -qx 'cooks: 30 in [0-9.]* s'; then
        echo "expected 30 cooks and the line: ${error}" >&2
        exit 1
    fi
    beside=build/windows/runtime-beside-plugin
    rm -rf "${beside}"
    mkdir -p "${beside}"
    cp "${bin}/${dll}" "${bin}/VimbaCPP.dll" "${beside}/"
    out=$("${wine}" "${bare}/kestrik-run.exe" --interface "${interface}" --cooks 10 \
        "${beside}/${dll}" 2>&1 | tr -d '\r')
    if ! printf '%s\n' "${out}" | grep -qx 'Vimba Startup!' ||
        ! printf '%s\n' "${out}" | grep -qxF '[cook 0] warning: Cannot find cameras!'; then
        printf '%s\n' "${out}" >&2
        echo "${dll} did not load VimbaCPP.dll from its own folder" >&2
        exit 1
    fi
    # An older or other build of VimbaCPP.dll beside the plug-in, lacking one
    # function the node calls (VimbaSystem::Shutdown, called only as the node
    # goes): the node finds it missing before its first call into the DLL,
    # says which, and makes no call; the host cooks on and destroys the node.
    # Had a call been made, the delay-load helper's exception would end the
    # host.
    lacking=build/windows/runtime-lacking-export
    rm -rf "${lacking}"
    mkdir -p "${lacking}"
    cp "${bin}/${dll}" "${bin}/lacking-export/VimbaCPP.dll" "${lacking}/"
    out=$("${wine}" "${bare}/kestrik-run.exe" --interface "${interface}" --cooks 10 \
        "${lacking}/${dll}" 2>&1 | tr -d '\r') || true
    error='[cook 0] error: No Vimba: VimbaCPP.dll lacks _ZN3AVT6VmbAPI11VimbaSystem8ShutdownEv (an older or other build: install the Vimba 6 runtime, or put its VimbaCPP.dll and VimbaC.dll beside the plug-in)'
    if ! printf '%s\n' "${out}" | grep -qxF "${error}" ||
        printf '%s\n' "${out}" | grep -qx -e 'Vimba Startup!' -e '.*Unhandled exception.*' ||
        ! printf '%s\n' "${out}" | grep -qx 'cooks: 10 in [0-9.]* s'; then
        printf '%s\n' "${out}" | grep -v -e '^parameter ' -e '^info ' >&2
        echo "${dll} with a VimbaCPP.dll lacking a function: expected 10 cooks, no start of the camera API, and the line: ${error}" >&2
        exit 1
    fi
    echo "${dll} refuses a VimbaCPP.dll lacking a function: ${error}"
}
runtime_missing 10 Kestrik_TOP.dll
runtime_missing 11 Kestrik_TOP11.dll
echo "=== windows: passed"
