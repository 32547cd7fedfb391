#!/usr/bin/env bash
# Builds the CMap and AFM parser fuzz targets with clang and libFuzzer and runs each for a short,
# bounded time. Usage: run_fuzzers.sh <build folder> [seconds per target]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="${1:?build folder}"
seconds="${2:-20}"
mkdir -p "$out"

flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I "$root/src")
clang++ "${flags[@]}" -o "$out/cmap_parser_fuzzer" "$root/tests/fuzz/cmap_parser_fuzzer.cpp" \
  "$root/src/analysis/cmaps/pdf_cmap_parser.cpp" "$root/src/analysis/cmaps/pdf_cmap_cache.cpp" \
  "$root/src/analysis/cmaps/pdf_cmap_tokenizer.cpp" "$root/src/platform/utf8.cpp"
clang++ "${flags[@]}" -o "$out/afm_parser_fuzzer" "$root/tests/fuzz/afm_parser_fuzzer.cpp" \
  "$root/src/analysis/fonts/pdf_afm_parser.cpp" "$root/src/analysis/fonts/pdf_afm_font_metric.cpp"

# Small seeds: the fuzzers mutate from real structure.
cmap_corpus="$out/cmap_corpus"
afm_corpus="$out/afm_corpus"
mkdir -p "$cmap_corpus" "$afm_corpus"
printf '\x00%s' $'2 beginbfchar\n<03> <0041>\n<0004> <00660066>\nendbfchar\n2 beginbfrange\n<10> <12> [<61> <62>]\n<FFFE> <FFFF> <D83DDFFF>\nendbfrange\n' \
  > "$cmap_corpus/seed_unicode"
printf '\x01%s' $'1 begincidrange\n<0020> <007E> 1\nendcidrange\n1 begincidchar\n<0001> 34\nendcidchar\n' \
  > "$cmap_corpus/seed_cid"
head -c 3000 "$root/resources/afm/Helvetica.afm" > "$afm_corpus/seed_head"
printf '%s' $'StartFontMetrics 4.1\nFontName X\nAscender 700\nStartCharMetrics 2\nC 65 ; WX 667 ; N A ; B 14 0 654 718 ; L f fi ;\nCH <42> ; W 1 2 ; N B ;\nEndCharMetrics\nStartKernData\nStartTrackKern 1\nTrackKern -1 6 0.5 72 -1.5\nEndTrackKern\nStartKernPairs 2\nKPX A V -70\nKPH <41> <56> -3 0\nEndKernPairs\nEndKernData\nStartComposites 1\nCC Aacute 2 ; PCC A 0 0 ; PCC acute 194 214 ;\nEndComposites\nEndFontMetrics\n' \
  > "$afm_corpus/seed_full"

for target in cmap_parser_fuzzer afm_parser_fuzzer; do
  corpus="$out/${target%_parser_fuzzer}_corpus"
  echo "Fuzzing $target for ${seconds}s"
  (cd "$out" && "./$target" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 "$corpus")
done
