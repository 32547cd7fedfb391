// The system font that measures characters whose font states no width: a Japanese Gothic bold
// face found through fontconfig and read with FreeType. Advances are looked up by Unicode value,
// since glyph numbers differ between fonts.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace qm {

class PDFSystemFont {
  public:
    // The name the system font goes by in the analysis.
    static constexpr const char* kFontName = "HiraKakuPro-W6";

    // The process-wide face, looked up once; null when no Japanese face is installed.
    static std::shared_ptr<const PDFSystemFont> shared();

    // A face read from `path` (face `index` of a collection); null when FreeType cannot read it.
    static std::unique_ptr<PDFSystemFont> open(const std::string& path, int index);

    ~PDFSystemFont();
    PDFSystemFont(const PDFSystemFont&) = delete;
    PDFSystemFont& operator=(const PDFSystemFont&) = delete;

    // The horizontal advance of the character in thousandths of the em; none when the face has
    // no glyph for it. Safe to call from several threads at once.
    std::optional<double> advance(char32_t character) const;
    const std::string& path() const { return _path; }
    // The face's index in its file.
    int index() const { return _index; }

  private:
    struct Face;
    PDFSystemFont(std::unique_ptr<Face> face, std::string path, int index);

    // The advance in font units; none without a glyph. Call with `_mutex` held.
    std::optional<std::int64_t> measure(char32_t character) const;
    std::optional<double> thousandths(std::optional<std::int64_t> units) const;

    std::unique_ptr<Face> _face;
    std::string _path;
    int _index = 0;
    // Advances of the Basic Multilingual Plane read without the lock: 0 not measured yet,
    // kNoGlyph none, else the advance in font units plus one. Written under `_mutex`.
    static constexpr std::int32_t kNoGlyph = -1;
    std::unique_ptr<std::atomic<std::int32_t>[]> _basicAdvances;
    mutable std::mutex _mutex;
    // Advances outside the table, under `_mutex`.
    mutable std::unordered_map<char32_t, std::optional<double>> _advances;
};

}  // namespace qm
