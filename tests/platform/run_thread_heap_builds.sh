#!/usr/bin/env bash
# Builds the thread heap's tests outside the sanitized build, which leaves the large-page code
# out: once without sanitizers, where the code and its tests run (they skip themselves on a glibc
# the code was not measured with), and with clang's AddressSanitizer and ThreadSanitizer, which
# must leave the code out as GCC's do. Usage: run_thread_heap_builds.sh <build folder>
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="${1:?build folder}"
mkdir -p "$out"

sources=("$root/tests/platform/thread_heap_test.cpp" "$root/src/platform/thread_heap.cpp")
flags=(-std=c++20 -g -O1 -I "$root/src" -I "$root/tests")
libraries=(-lgtest -lgtest_main -pthread)

g++ "${flags[@]}" -o "$out/thread_heap_tests" "${sources[@]}" "${libraries[@]}"
"$out/thread_heap_tests"
for sanitizer in address thread; do
  clang++ "${flags[@]}" -fsanitize="$sanitizer" -o "$out/thread_heap_tests_$sanitizer" \
    "${sources[@]}" "${libraries[@]}"
  "$out/thread_heap_tests_$sanitizer"
done
