#!/usr/bin/env bash
# Builds the font decoding fuzz target with clang and libFuzzer and runs it for a short, bounded
# time. Usage: run_font_fuzzer.sh <build folder> [seconds]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="${1:?build folder}"
seconds="${2:-20}"
mkdir -p "$out"

sources=(
  src/analysis/fonts/pdf_font_info.cpp src/analysis/fonts/pdf_font_encoding.cpp
  src/analysis/fonts/pdf_font_info_builder.cpp src/analysis/fonts/pdf_font_decoding.cpp
  src/analysis/fonts/pdf_shifted_decoding.cpp
  src/analysis/fonts/pdf_character_sets.cpp src/analysis/cmaps/icu_conversion.cpp
  src/analysis/fonts/pdf_differences.cpp src/analysis/objects/pdf_value.cpp
  src/analysis/fonts/pdf_glyph_info.cpp src/analysis/fonts/pdf_embedded_glyph_info.cpp
  src/analysis/fonts/pdf_afm_glyph_info.cpp src/analysis/fonts/pdf_glyph_info_factory.cpp
  src/analysis/fonts/pdf_system_font.cpp src/analysis/fonts/system_font_location_cache.cpp
  src/analysis/cmaps/pdf_cmap_parser.cpp src/analysis/cmaps/pdf_cmap_cache.cpp
  src/analysis/cmaps/pdf_cmap_tokenizer.cpp
  src/analysis/pipeline/pdf_font_table_budget.cpp
  src/analysis/fonts/pdf_encoding_differences_matching.cpp
  src/analysis/fonts/glyph_name_tables.cpp src/analysis/fonts/pdf_afm_parser.cpp
  src/analysis/fonts/pdf_afm_font_metric.cpp src/analysis/fonts/pdf_standard_font_metrics.cpp
  src/analysis/cmaps/bundled_resource_file.cpp src/platform/resource_locator.cpp
  src/analysis/cmaps/pdf_code_cmap.cpp src/analysis/fonts/pdf_font_program.cpp
  src/analysis/fonts/pdf_program_characters.cpp src/analysis/cmaps/pdf_cid_text_table.cpp
  src/analysis/cmaps/bundled_text_tables.cpp src/analysis/cmaps/bundled_code_cmaps.cpp
  src/analysis/fonts/sfnt_advances.cpp src/analysis/fonts/pdf_type3_glyph_info.cpp
  src/platform/data_provider.cpp src/platform/mapped_file.cpp src/platform/utf8.cpp
)
# Font programs are decoded through qpdf, whose headers this clang reads only as C++17.
qpdf_sources=(src/analysis/objects/pdf_encoded_stream.cpp src/analysis/objects/pdf_stream_data.cpp
  src/analysis/objects/pdf_object_util.cpp)

# The bundled UCS-2 CMaps compiled into tables, as the build makes them.
clang++ -std=c++20 -O1 -I "$root/src" -o "$out/bundled_text_table_generator" \
  "$root/src/analysis/generator/bundled_text_table_generator.cpp" \
  "$root/src/analysis/cmaps/pdf_cid_text_table.cpp" "$root/src/analysis/cmaps/pdf_cmap_cache.cpp" \
  "$root/src/analysis/cmaps/pdf_cmap_parser.cpp" "$root/src/analysis/cmaps/pdf_cmap_tokenizer.cpp" \
  "$root/src/platform/utf8.cpp"
tables=()
for cmap in "$root"/resources/cmap/*-UCS2; do
  name="$(basename "$cmap")"
  tables+=("${name%-UCS2}=$cmap")
done
"$out/bundled_text_table_generator" "$out/bundled_text_tables_data.cpp" "${tables[@]}"

# The bundled code to CID CMaps compiled into their entries, likewise.
clang++ -std=c++20 -O1 -I "$root/src" -o "$out/bundled_code_cmap_generator" \
  "$root/src/analysis/generator/bundled_code_cmap_generator.cpp" \
  "$root/src/analysis/cmaps/pdf_code_cmap.cpp" "$root/src/analysis/cmaps/pdf_cmap_tokenizer.cpp"
code_cmaps=()
for cmap in "$root"/resources/cmap/*; do
  name="$(basename "$cmap")"
  case "$name" in
    LICENSE | *-UCS2) ;;
    *) code_cmaps+=("$name=$cmap") ;;
  esac
done
"$out/bundled_code_cmap_generator" "$out/bundled_code_cmaps_data.cpp" "${code_cmaps[@]}"

# The Japanese code tables and the glyph list, likewise.
clang++ -std=c++20 -O1 -I "$root/src" $(pkg-config --cflags icu-uc) \
  -o "$out/japanese_code_table_generator" \
  "$root/src/analysis/generator/japanese_code_table_generator.cpp" \
  "$root/src/analysis/cmaps/icu_conversion.cpp" $(pkg-config --libs icu-uc)
"$out/japanese_code_table_generator" "$out/japanese_code_tables_data.cpp"
clang++ -std=c++20 -O1 -I "$root/src" -o "$out/glyph_list_generator" \
  "$root/src/analysis/generator/glyph_list_generator.cpp"
"$out/glyph_list_generator" "$out/glyph_list_data.cpp" "$root/resources/glyphlist/glyphlist.txt"

qpdf_objects=()
for source in "${qpdf_sources[@]}"; do
  object="$out/$(basename "${source%.cpp}").o"
  clang++ -std=c++17 -g -O1 -fsanitize=fuzzer-no-link,address,undefined \
    -fno-sanitize-recover=undefined -DPOINTERHOLDER_TRANSITION=4 -I "$root/src" \
    $(pkg-config --cflags libqpdf) -c "$root/$source" -o "$object"
  qpdf_objects+=("$object")
done

clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I "$root/src" -DQM_SOURCE_RESOURCES_DIR="\"$root/resources\"" \
  $(pkg-config --cflags icu-uc fontconfig freetype2) \
  -o "$out/font_decoding_fuzzer" "$root/tests/fuzz/font_decoding_fuzzer.cpp" \
  "${sources[@]/#/$root/}" "${qpdf_objects[@]}" "$out/bundled_text_tables_data.cpp" \
  "$out/bundled_code_cmaps_data.cpp" "$out/japanese_code_tables_data.cpp" \
  "$out/glyph_list_data.cpp" \
  $(pkg-config --libs icu-uc fontconfig freetype2 libqpdf)

corpus="$out/font_corpus"
mkdir -p "$corpus"
# One seed per encoding class: Latin, Shift_JIS, EUC-JP, ISO-2022-JP, UTF-16, Identity.
printf '\x01\x00\x10\x20\x30\x40\x20\x30\x01\x02Caf\xe9' > "$corpus/winansi"
printf '\x08\x08\x10\x20\x30\x40\x20\x30\x01\x02\x82\xa0\x5cA' > "$corpus/sjis"
printf '\x0f\x08\x10\x20\x30\x40\x20\x30\x01\x02\xa4\xa2\x8f\xb0\xa1\x8e\xb6' > "$corpus/euc"
printf '\x13\x08\x10\x20\x30\x40\x20\x30\x01\x02\x1b$B\x24\x22\x1b(BA\x1b(J\x5c' > "$corpus/iso"
printf '\x15\x0c\x10\x20\x30\x40\x20\x30\x01\x02\x30\x42\xd8\x3d\xde\x00' > "$corpus/utf16"
printf '\x05\x09\x10\x20\x30\x40\x20\x30\x01\x02\x01\x02\x00\x22\x01' > "$corpus/identity"
printf '\x1c\x22\x10\x20\x30\x40\x20\x30\x01\x02ABC\xe9' > "$corpus/standard_afm"
printf '\x1d\x08\x7f\x81\x9f\x01\x50\x90\x01\x41A\x81\x40\x01\x02\x03\x04' > "$corpus/embedded_cmap"

echo "Fuzzing font_decoding_fuzzer for ${seconds}s"
(cd "$out" && ./font_decoding_fuzzer -max_total_time="$seconds" -max_len=4096 -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 "$corpus")
