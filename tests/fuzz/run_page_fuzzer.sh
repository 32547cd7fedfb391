#!/usr/bin/env bash
# Runs the page analysis fuzz target (content scanner, fonts of every kind, image decoders) for
# a short, bounded time. The target is built by the test build into <build>/fuzz.
# Usage: run_page_fuzzer.sh <build folder> [seconds]
set -euo pipefail
build="$(cd "${1:?build folder}" && pwd)"
seconds="${2:-20}"
out="$build/fuzz"
corpus="$out/page_corpus"
mkdir -p "$corpus"
# Seeds: [image options: 3 bytes] [content length: 2 bytes, little-endian] [content] [image data].
seed() {
  local name="$1" options="$2" content="$3" image="$4"
  local n=${#content}
  {
    printf '%b' "$options"
    printf '%b' "\\x$(printf %02x $((n & 255)))\\x$(printf %02x $((n >> 8)))"
    printf '%s' "$content"
    printf '%b' "$image"
  } > "$corpus/$name"
}
seed text '\x03\x00\x00' 'BT /F1 12 Tf 72 700 Td (Hello) Tj 0 -14 Td [(W) 120 (orld)] TJ ET BT /F2 10 Tf <00010010> Tj /F3 10 Tf <82a0> Tj /F4 9 Tf (!") Tj /F5 8 Tf (AB) Tj ET' ''
seed flate '\x09\x38\x88' 'q 100 0 0 100 0 0 cm /Im1 Do Q /Fm1 Do' '\x10\x20\x30\x40\x50\x60'
seed predictor '\x89\x38\x05' 'q 100 0 0 100 0 0 cm /Im1 Do Q' '\x02\x10\x20\x30\x02\x01\x01\x01'
seed jpeg '\x09\x68\x87' 'q 50 0 0 50 10 10 cm /Im1 Do Q' '\x80\x40\xc0'
seed jpx '\x03\x98\x83' 'q 50 0 0 50 10 10 cm /Im1 Do Q' '\x20'
seed cmyk '\x08\x68\x83' 'q 50 0 0 50 10 10 cm /Im1 Do Q' '\x20\x40\x60\x80'
seed mask '\x03\x01\xa1' 'q 1 0 0 rg 10 0 0 10 0 0 cm /Im1 Do Q' '\xaa\x55'
seed inline '\x03\x00\x00' 'q 10 0 0 10 0 0 cm BI /W 2 /H 2 /BPC 8 /CS /G ID abcd EI Q' ''

echo "Fuzzing page_parsing_fuzzer for ${seconds}s"
(cd "$out" && ./page_parsing_fuzzer "$corpus" "$seconds")
