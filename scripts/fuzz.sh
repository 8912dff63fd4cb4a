#!/usr/bin/env bash
# Fuzzes the room service's message decoder and the arena file reader with
# libFuzzer.
#
#   scripts/fuzz.sh [SECONDS] [BUILD_DIR]
#
# Builds the fuzz targets alone with clang in their own build tree (default
# build-fuzz), seeds one corpus with valid packets from tests/fuzz/corpus/ and
# the other with the game's arena files, and runs each for SECONDS (default
# 30). Exits non-zero when a fuzzer finds a crash; the crashing input is left
# in the build tree as crash-*.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
seconds="${1:-30}"
build_dir="$(realpath -m "${2:-$root/build-fuzz}")"

CC=clang CXX=clang++ cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGRAVITAG_FUZZ=ON -DGRAVITAG_BENCH=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc 2>/dev/null || echo 2)" --target protocol_fuzz arena_fuzz

# The kept seeds are copied so that new finds do not land in the repository.
corpus="$build_dir/fuzz-corpus"
mkdir -p "$corpus"
cp -n "$root"/tests/fuzz/corpus/* "$corpus"/ 2>/dev/null || true

cd "$build_dir"
./server/protocol_fuzz -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$corpus"

arenas="$build_dir/fuzz-arenas"
mkdir -p "$arenas"
cp -n "$root"/assets/arenas/*.json "$arenas"/ 2>/dev/null || true
./game/arena_fuzz -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$arenas"
