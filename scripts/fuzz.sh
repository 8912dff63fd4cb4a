#!/usr/bin/env bash
# Fuzzes the room service's message decoder with libFuzzer.
#
#   scripts/fuzz.sh [SECONDS] [BUILD_DIR]
#
# Builds the fuzz target alone with clang in its own build tree (default
# build-fuzz), seeds a corpus with valid packets from tests/fuzz/corpus/ and
# runs for SECONDS (default 30). Exits non-zero when the fuzzer finds a crash;
# the crashing input is left in the build tree as crash-*.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
seconds="${1:-30}"
build_dir="$(realpath -m "${2:-$root/build-fuzz}")"

CC=clang CXX=clang++ cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGRAVITAG_FUZZ=ON -DGRAVITAG_BENCH=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc 2>/dev/null || echo 2)" --target protocol_fuzz

# The kept seeds are copied so that new finds do not land in the repository.
corpus="$build_dir/fuzz-corpus"
mkdir -p "$corpus"
cp -n "$root"/tests/fuzz/corpus/* "$corpus"/ 2>/dev/null || true

cd "$build_dir"
./server/protocol_fuzz -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$corpus"
