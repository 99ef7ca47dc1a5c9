#!/bin/bash
# Lines of each reader that a fuzz target's inputs reach, by clang's source-based coverage.
#
#   fuzz/coverage.sh [-b build folder] [-c corpus folder] [-f] [target...]
#
# Builds the targets into the one replay program (fuzz_replay, as the sanitizer test build holds
# them; here clang with -fprofile-instr-generate -fcoverage-mapping, no sanitizers) in build/coverage,
# writes the seeds, replays each target's seeds (and, with -c, the target's folder of that corpus
# folder too, e.g. a campaign's build/fuzz/corpus) and prints per target the lines reached of each
# source file of its reader (the table below), with -f of each function of those files too.
# Targets: those of the table (default: all of them).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build="$root/build/coverage"
corpus=
functions=0
while getopts "b:c:f" opt; do
    case $opt in
        b) build=$OPTARG ;;
        c) corpus=$(cd "$OPTARG" && pwd) ;;
        f) functions=1 ;;
        *) echo "usage: $0 [-b build folder] [-c corpus folder] [-f] [target...]" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))

# The reader of each target: its source files (relative to the source root; "@" stands for the build
# folder, where generated sources lie).
declare -A readers=(
    [lua]="game/play/lua/LuaSceneLayer.cpp game/play/lua/LuaScenePlayer.cpp game/play/lua/LuaEventListenerManager.cpp
           game/play/lua/LuaScriptInitialiser.cpp @/game/tolua_TheGame.cpp scene/ScenePlayerLua.cpp
           gametools/LuaScript.cpp gametools/ScriptStorage.cpp"
    [scene_player]="scene/SceneLoader.cpp scene/SceneLayer.cpp scene/SceneLayerContainer.cpp scene/SceneAnimation.cpp
           scene/SceneSubAnimation.cpp scene/SceneFadeSubAnimation.cpp scene/SceneLookSubAnimations.cpp
           scene/SceneMotionSubAnimations.cpp scene/SceneFollowMouseSubAnimation.cpp
           scene/SceneControlSubAnimations.cpp scene/SceneTextLabelSubAnimation.cpp scene/ScenePlayerSubAnimation.cpp
           scene/SceneEffectsFactoryBase.cpp scene/SceneEffectsManager.cpp scene/Flashlight.cpp scene/Eye.cpp
           scene/GaussianBlur.cpp scene/Pyro_Pyro.cpp"
    [profile]="framework/ProfileBase.cpp framework/ProfileManagerBase.cpp game/session/Profile.cpp"
    [video]="gametools/VideoFile.cpp"
    [bass_decoder]="compat/bass/Decoder.cpp engine/platform/SoundSystem_BASS.cpp"
    [url_shortcut]="game/app/UrlShortcut.cpp"
    [user_dirs]="engine/files/FileSystem.cpp"
    [inventory_subscreens]="game/play/inventory/InventorySubscreenManager.cpp quest/Subscreen.cpp"
    [item_lists]="quest/LocationInfo.cpp quest/GroupManager.cpp game/play/itemlist/GroupsDisplayList.cpp
           game/play/itemlist/GroupsInteractiveDisplayList.cpp"
    [console]="engine/engine/Console.cpp engine/platform/Clipboard_WinOS.cpp compat/win32/Win32Clipboard.cpp"
    [restore_datagram]="compat/win32/Win32RemoteMessages.cpp engine/platform/Window_WinOS.cpp"
)
if [ $# -eq 0 ]; then
    set -- $(printf '%s\n' "${!readers[@]}" | sort)
fi
for t in "$@"; do
    if [ -z "${readers[$t]+x}" ]; then
        echo "$0: no reader files for target $t" >&2
        exit 2
    fi
done

flags="-fprofile-instr-generate -fcoverage-mapping"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DLM_SANITIZE=OFF -DLM_TESTS=OFF -DLM_FUZZ=ON -DLM_FUZZ_REPLAY=ON >/dev/null
nice cmake --build "$build" -j 3

work=$(mktemp -d "${TMPDIR:-/tmp}/lm-coverage.XXXXXX")
trap 'rm -rf "$work"' EXIT
export LM_FUZZ_TMP="$work/scratch" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
mkdir -p "$LM_FUZZ_TMP"
LLVM_PROFILE_FILE=/dev/null "$build/fuzz/fuzz_seeds" "$work/seeds" >/dev/null
program="$build/fuzz/fuzz_replay"
# The compiler saw the sources by paths relative to the build folder (the compiler cache makes them
# so), which the program keeps behind the build folder's: they are the source root's.
up=$(realpath --relative-to="$build" "$root")
same="-path-equivalence=$build/$up,$root"

for t in "$@"; do
    inputs=("$work/seeds/$t")
    if [ -n "$corpus" ] && [ -d "$corpus/$t" ]; then
        inputs+=("$corpus/$t")
    fi
    if ! LLVM_PROFILE_FILE="$work/$t-%p.profraw" "$program" "$t" "${inputs[@]}" >"$work/$t.log" 2>&1; then
        echo "$t: the replay failed (its log follows)" >&2
        tail -20 "$work/$t.log" >&2
        exit 1
    fi
    llvm-profdata merge -sparse "$work/$t"-*.profraw -o "$work/$t.profdata"
    files=()
    for f in ${readers[$t]}; do
        case $f in
            @/*) files+=("$build/${f#@/}") ;;
            *) files+=("$root/$f") ;;
        esac
    done
    echo "$t ($(find "${inputs[@]}" -type f | wc -l) inputs)"
    # llvm-cov's columns: file, regions (3), functions (3), lines (3), branches (3); the files in the
    # order given, then the total (their names shortened by a common prefix, so the given ones stand).
    llvm-cov report "$program" -instr-profile="$work/$t.profdata" "$same" "${files[@]}" 2>/dev/null |
        awk -v names="${readers[$t]}" '
            BEGIN { count = split(names, name, " ") }
            $1 ~ /^(-|Filename)/ || NF < 10 { next }
            { printf "  %-62s %6d of %6d lines  %s\n", $1 == "TOTAL" ? "all" : name[++i], $8 - $9, $8, $10 }'
    if [ "$functions" -eq 1 ]; then
        llvm-cov report -show-functions -Xdemangler=c++filt "$program" -instr-profile="$work/$t.profdata" "$same" \
            "${files[@]}" 2>/dev/null |
            awk -v prefix="$build/$up/" '
                /^File / { name = $2; gsub("[\x27:]", "", name); sub(prefix, "", name); print "    " name; next }
                $1 !~ /^(-|Name|TOTAL)/ && NF >= 10 {
                    n = NF; name = substr($0, 1, index($0, "(") - 1)
                    printf "      %6d of %6d lines  %s\n", $(n-5) - $(n-4), $(n-5), name
                }'
    fi
done
