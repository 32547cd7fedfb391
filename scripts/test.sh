#!/usr/bin/env bash
# Installs what the build and the tests need, builds a Debug build with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-test/, and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=packages.sh
source "$root/scripts/packages.sh"
qm_install_packages "${QM_BUILD_PACKAGES[@]}" "${QM_TEST_PACKAGES[@]}"

build="$root/build-test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON -DQM_BUILD_TESTS=ON
cmake --build "$build"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300

# Short, bounded fuzzing of the CMap and AFM parsers (clang + libFuzzer).
"$root/tests/fuzz/run_fuzzers.sh" "$build/fuzz" 20
# Short, bounded fuzzing of font decoding and metrics.
"$root/tests/fuzz/run_font_fuzzer.sh" "$build/fuzz" 20
# Short, bounded fuzzing of a page's analysis: content scanner, fonts, image decoders.
"$root/tests/fuzz/run_page_fuzzer.sh" "$build" 20

# The parse pipeline's threads and what pages, fonts and images share under ThreadSanitizer, in a
# separate small build.
tsan="$root/build-tsan"
cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQM_BUILD_TESTS=ON \
    -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
cmake --build "$tsan" --target analysis_tests
TSAN_OPTIONS="halt_on_error=1" "$tsan/tests/analysis/analysis_tests" \
    --gtest_filter='PDFParseDocument*:PDFParsePage*:PDFPagePreparer*:PDFSystemFont*:PDFFontInfoTest.*AnyThread:PDFImageCache*'

# The heaps' large pages depend on glibc's heap layout and are left out under the sanitizers:
# their tests, in small builds without sanitizers and with clang's.
"$root/tests/platform/run_thread_heap_builds.sh" "$root/build-heap"
