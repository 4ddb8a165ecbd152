#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need, when they
# are missing. Safe to run again: it only installs what is not there yet.
set -euo pipefail

packages=(
    # toolchain and test frameworks
    g++ cmake ninja-build ccache lld pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    # the interpreter's benchmark runs the same loops in Lua beside it
    liblua5.4-dev
    # libraries the runner calls
    zlib1g-dev libpng-dev libjpeg-dev libgif-dev libfreetype-dev
    libpcre3-dev libjson-c-dev libzip-dev
    libogg-dev libvorbisidec-dev
    libbox2d-dev
    libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0
    libcurl4-openssl-dev libmpg123-dev
    # the audio tests compare our Ogg decode with a reference decode made by
    # oggdec at test time, and tools/art encodes the game's music with oggenc
    vorbis-tools
    # tools/art/make_test_mp3.py encodes the MP3 test fixture through this
    # library (no encoder program is needed; the file is committed)
    libmp3lame0
    # the game's font, rasterised at pack time
    fonts-dejavu-core
    # the art generators under tools/art (their PNGs are committed; the build
    # does not run them)
    python3-pil
    # the window tests start the game on virtual X servers and read the
    # screen back; xdotool sends it a player's pointer and keys by hand
    xvfb imagemagick xdotool
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "deps: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
