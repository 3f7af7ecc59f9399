#!/usr/bin/env bash
# Configures and builds into ./build (with Ninja; a build folder configured
# earlier keeps the generator it was made with): the targets named, or every
# target (the program, the tests and the benchmarks) when none is named.
#   scripts/build.sh veldor     # the program alone
set -euo pipefail
cd "$(dirname "$0")/.."
generator=()
if [[ ! -f build/CMakeCache.txt ]]; then generator=(-G Ninja); fi
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
if (($#)); then targets=(--target "$@"); fi
cmake --build build -j"$(nproc)" "${targets[@]}"
