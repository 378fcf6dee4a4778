#!/usr/bin/env bash
# The libraries of the web build, from Debian's own source packages of exactly the versions the
# desktop build links, built once for wasm32 with Debian's emscripten into the user's cache:
#   ${XDG_CACHE_HOME:-$HOME/.cache}/anvil-web/<key>/prefix
# The key names every version and this script's recipe, so a rerun with nothing changed is instant
# and a new version builds a new prefix beside the old one. Prints the prefix on its last line.
#
# Sources come through apt's ordinary client with a private apt folder (deb-src entries for the
# archive and suites this machine's apt sources name): apt checks every file against the signed
# release files, and nothing of the system's apt state changes.
#
#   tools/web/deps.sh [--jobs N] [--print-key]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
jobs=6
print_key=0
while [ $# -gt 0 ]; do
    case "$1" in
        --jobs) jobs="$2"; shift 2 ;;
        --print-key) print_key=1; shift ;;
        -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "deps.sh: unknown option $1" >&2; exit 2 ;;
    esac
done

# Binary packages of the desktop build, the source package of each is fetched. The order is the
# build order (each one's dependencies come before it).
DESKTOP_PACKAGES=(zlib1g-dev libpng-dev libfreetype-dev libharfbuzz-dev
                  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
                  libbullet-dev libfmt-dev libspdlog-dev
                  nlohmann-json3-dev libcli11-dev)

cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/anvil-web"
apt_dir="$cache_root/apt"

# "source=version" of a binary package: the installed one, else the one apt would install.
source_of() {
    local pkg="$1" line
    line=$(dpkg-query -W -f='${db:Status-Abbrev}|${source:Package}=${source:Version}\n' "$pkg" 2>/dev/null || true)
    if [[ "$line" == ii* ]]; then
        echo "${line#*|}"
        return
    fi
    local src ver
    src=$(apt-cache show --no-all-versions "$pkg" 2>/dev/null | sed -n 's/^Source: //p' | head -1)
    ver=$(apt-cache show --no-all-versions "$pkg" 2>/dev/null | sed -n 's/^Version: //p' | head -1)
    [ -n "$ver" ] || { echo "deps.sh: apt knows no package $pkg (apt-get update?)" >&2; exit 1; }
    # "Source: name (version)" when the source version differs from the binary's.
    if [[ "$src" == *"("* ]]; then
        ver=${src#*(}; ver=${ver%)}; src=${src%% *}
    fi
    echo "${src:-$pkg}=$ver"
}

sources=()
for p in "${DESKTOP_PACKAGES[@]}"; do sources+=("$(source_of "$p")"); done
emver=$(dpkg-query -W -f='${Version}' emscripten 2>/dev/null || echo none)
key=$( (printf '%s\n' "${sources[@]}" "emscripten=$emver"; cat "$0") | sha256sum | cut -c1-16)
prefix="$cache_root/$key/prefix"
if [ "$print_key" = 1 ]; then echo "$key"; exit 0; fi
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

command -v emcmake >/dev/null || { echo "deps.sh: emscripten is not installed (apt-get install emscripten)" >&2; exit 1; }
# Debian's emscripten runs its optimiser under the machine's node, which may not be Debian's:
# acorn is found through NODE_PATH.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
# configure runs its test programs under node; emscripten 3.1.6's loader takes node's own fetch
# (node 18 and later) for a browser's and cannot read the .wasm beside it with it.
export NODE_OPTIONS="--no-experimental-fetch${NODE_OPTIONS:+ $NODE_OPTIONS}"

# ---- sources, through apt ---------------------------------------------------------------------
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/src"
write_deb_src() {
    # deb822 files: each "Types: deb" stanza of the Debian archive becomes a deb-src stanza.
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk 'BEGIN { RS=""; FS="\n" }
             {
               types=""; uris=""; suites=""; comps=""; signed=""
               for (i = 1; i <= NF; i++) {
                 if ($i ~ /^Types:/) types=$i
                 else if ($i ~ /^URIs:/) uris=$i
                 else if ($i ~ /^Suites:/) suites=$i
                 else if ($i ~ /^Components:/) comps=$i
                 else if ($i ~ /^Signed-By:/) signed=$i
               }
               if (types !~ /(^|[ :])deb( |$)/) next
               if (signed != "" && signed !~ /debian-archive-keyring/) next
               if (signed == "" && uris !~ /debian(-security)?\/?( |$)/) next
               print "Types: deb-src"; print uris; print suites; print comps
               if (signed != "") print signed
               print ""
             }' "$f"
    done
    # One-line lists: "deb [opts] URI suite components".
    local l
    for l in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$l" ] || continue
        sed -n -E 's#^[[:space:]]*deb[[:space:]]+((\[[^]]*\][[:space:]]+)?[^[:space:]]*/debian(-security)?/?[[:space:]].*)$#deb-src \1#p' "$l"
    done
}
{
    write_deb_src
} > "$apt_dir/sources.list.d/anvil-src.sources.tmp"
# One-line entries go to a .list file of their own, stanzas to a .sources file.
grep '^deb-src ' "$apt_dir/sources.list.d/anvil-src.sources.tmp" > "$apt_dir/sources.list.d/anvil-src.list" || true
grep -v '^deb-src ' "$apt_dir/sources.list.d/anvil-src.sources.tmp" > "$apt_dir/sources.list.d/anvil-src.sources" || true
rm "$apt_dir/sources.list.d/anvil-src.sources.tmp"
if ! grep -q deb-src "$apt_dir/sources.list.d/"*; then
    echo "deps.sh: the apt sources of this machine name no Debian archive" >&2
    exit 1
fi

APT_OPTS=(-o "Dir::Etc::SourceList=/dev/null"
          -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
          -o "Dir::State::Lists=$apt_dir/lists"
          -o "Dir::Cache=$apt_dir/cache"
          -o "Debug::NoLocking=1"
          -o "APT::Sandbox::User=$(id -un)")
apt_stamp="$apt_dir/lists/.updated"
if [ ! -f "$apt_stamp" ] || [ -n "$(find "$apt_stamp" -mmin +1440 2>/dev/null)" ]; then
    apt-get "${APT_OPTS[@]}" -qq update
    touch "$apt_stamp"
fi

src_dir="$cache_root/src"
mkdir -p "$src_dir"
# The archive keeps only the newest revision of a version: when the desktop's exact revision is
# gone, the newest served revision of the same upstream version is taken (Debian's own fixes on
# the same code), and said; another upstream version is an error.
resolve() {
    local name="${1%%=*}" ver="${1#*=}"
    local upstream="${ver#*:}"; upstream="${upstream%-*}"
    local served best=""
    served=$(apt-cache "${APT_OPTS[@]}" showsrc "$name" 2>/dev/null | sed -n 's/^Version: //p')
    if grep -qxF "$ver" <<<"$served"; then echo "$1"; return; fi
    local v
    for v in $served; do
        local u="${v#*:}"; u="${u%-*}"
        [ "$u" = "$upstream" ] || continue
        if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best="$v"; fi
    done
    if [ -z "$best" ]; then
        echo "deps.sh: the archive serves no source of $name $upstream (served: ${served//$'\n'/ })" >&2
        return 1
    fi
    echo "deps.sh: $name $ver is no longer served; taking $best (same upstream version)" >&2
    echo "$name=$best"
}
# Unpacked source folder of "name=version": apt downloads it and checks each file against the
# signed release files (so dpkg-source need not look for the uploader's key), dpkg-source unpacks.
fetch() {
    local spec="$1" name="${1%%=*}" ver="${1#*=}"
    local dir="$src_dir/$name-$ver"
    if [ ! -f "$dir/.unpacked" ]; then
        rm -rf "$dir" "$src_dir/dl-$name"
        mkdir -p "$src_dir/dl-$name"
        (cd "$src_dir/dl-$name" && apt-get "${APT_OPTS[@]}" -qq source --download-only "$spec" >&2) || return 1
        local dsc
        dsc=$(ls "$src_dir/dl-$name"/*.dsc) || return 1
        dpkg-source --no-check -x "$dsc" "$dir" >/dev/null || return 1
        touch "$dir/.unpacked"
        rm -rf "$src_dir/dl-$name"
    fi
    echo "$dir"
}

# ---- builds -----------------------------------------------------------------------------------
build_root="$cache_root/$key/build"
mkdir -p "$build_root"
mkdir -p "$prefix/include" "$prefix/lib"
log_dir="$cache_root/$key/logs"
mkdir -p "$log_dir"

# Only the relase files matter; the prefix is found by CMake and pkg-config.
CMAKE_COMMON=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
              -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix"
              -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
              -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG")
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig:$prefix/share/pkgconfig"
export PKG_CONFIG_LIBDIR="$PKG_CONFIG_PATH"

step() { echo "deps.sh: $1" >&2; }
cmake_build() {  # name source-dir [cmake options...]
    local name="$1" dir="$2"; shift 2
    local b="$build_root/$name"
    rm -rf "$b"
    step "building $name"
    if ! { emcmake cmake -S "$dir" -B "$b" "${CMAKE_COMMON[@]}" "$@" &&
           cmake --build "$b" -j "$jobs" && cmake --install "$b"; } >"$log_dir/$name.log" 2>&1; then
        tail -40 "$log_dir/$name.log" >&2
        echo "deps.sh: $name failed to build; the whole log is $log_dir/$name.log" >&2
        exit 1
    fi
}
configure_build() {  # name source-dir [configure options...]
    local name="$1" dir="$2"; shift 2
    local b="$build_root/$name"
    rm -rf "$b"
    cp -a "$dir" "$b"
    step "building $name"
    if ! { (cd "$b" && CFLAGS="-O2" emconfigure ./configure --prefix="$prefix" "$@" &&
            emmake make -j "$jobs" && emmake make install); } >"$log_dir/$name.log" 2>&1; then
        tail -40 "$log_dir/$name.log" >&2
        echo "deps.sh: $name failed to build; the whole log is $log_dir/$name.log" >&2
        exit 1
    fi
}

declare -A SRC
fetched=()
for s in "${sources[@]}"; do
    r=$(resolve "$s") || exit 1
    fetched+=("$r")
    d=$(fetch "$r") || { echo "deps.sh: could not fetch the source of $r" >&2; exit 1; }
    SRC[${s%%=*}]="$d"
done

# zlib: its CMake file does not generate from Debian's tarball; its own configure does.
configure_build zlib "${SRC[zlib]}" --static
cmake_build libpng "${SRC[libpng1.6]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_ROOT="$prefix"
cmake_build freetype "${SRC[freetype]}" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT="$prefix"
cmake_build harfbuzz "${SRC[harfbuzz]}" -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF \
    -DHB_HAVE_GOBJECT=OFF -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF -DHB_BUILD_TESTS=OFF
cmake_build sdl2 "${SRC[libsdl2]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON
cmake_build sdl2-ttf "${SRC[libsdl2-ttf]}" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF \
    -DSDL2TTF_INSTALL=ON
cmake_build sdl2-image "${SRC[libsdl2-image]}" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF \
    -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF \
    -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
cmake_build sdl2-mixer "${SRC[libsdl2-mixer]}" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF \
    -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_OGG=OFF -DSDL2MIXER_OPUS=OFF
cmake_build bullet "${SRC[bullet]}" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=ON -DBUILD_BULLET3=OFF \
    -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DUSE_DOUBLE_PRECISION=OFF
cmake_build fmt "${SRC[fmtlib]}" -DFMT_TEST=OFF -DFMT_DOC=OFF
cmake_build spdlog "${SRC[spdlog]}" -DSPDLOG_FMT_EXTERNAL=ON -DSPDLOG_BUILD_EXAMPLE=OFF -DSPDLOG_BUILD_TESTS=OFF \
    -DSPDLOG_BUILD_BENCH=OFF -DSPDLOG_NO_THREAD_ID=ON
cmake_build nlohmann-json "${SRC[nlohmann-json3]}" -DJSON_BuildTests=OFF -DJSON_Install=ON
cmake_build cli11 "${SRC[cli11]}" -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF -DCLI11_BUILD_DOCS=OFF

# The versions, for the build and for anyone looking.
printf '%s\n' "${fetched[@]}" "emscripten=$emver" > "$prefix/VERSIONS"
touch "$prefix/.complete"
rm -rf "$build_root"
echo "$prefix"
