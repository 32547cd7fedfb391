/*
 * Finds a system font for a CJK collection and style through fontconfig and keeps its file mapped.
 * systemCjkFace asks one process-wide registry, whose find answers from its cache or runs lookUp,
 * all under one mutex. lookUp gets a file and index from match, then reuses or creates the face
 * and its mapping. A failed match or file open is remembered as null, so a font installed later
 * does not change an answer already given.
 */
#include "platform/system_cjk_faces.h"

#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/mapped_file.h"

namespace qm {

namespace {

// Font files larger than this are not mapped.
constexpr std::uint64_t kMaxFaceFileBytes = std::uint64_t{512} * 1024 * 1024;

// unique_ptr does not call its deleter for null, so neither deleter tests for it.
struct ConfigDestroyer {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct PatternDestroyer {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};

// Two characters every face for the collection's script has.
std::pair<FcChar32, FcChar32> probeCharacters(CjkCollection collection) {
    // The first character is the same for GB1 and CNS1; the second, a simplified or a traditional
    // form, tells them apart.
    switch (collection) {
        case CjkCollection::Japan1:
            return {0x3042, 0x65E5};  // あ 日
        case CjkCollection::GB1:
            return {0x4E2D, 0x8BED};  // 中 语
        case CjkCollection::CNS1:
            return {0x4E2D, 0x8A9E};  // 中 語
        case CjkCollection::Korea1:
            return {0xAC00, 0xD55C};  // 가 한
    }
    return {0x3042, 0x65E5};
}

class FaceRegistry {
  public:
    const SystemFace* find(CjkCollection collection, CjkFontStyle style) {
        // Held through the whole lookup, since match and lookUp change the shared members. Threads
        // asking meanwhile wait, and then find the answer stored.
        const std::lock_guard lock(mutex_);
        // Multiplying by 4 leaves the two low bits for the style, so no two requests share a key:
        // a collection of value 1 in bold serif gives 4 + 2 + 1 = 7.
        const int key =
            static_cast<int>(collection) * 4 + (style.serif ? 2 : 0) + (style.bold ? 1 : 0);
        if (const auto known = found_.find(key); known != found_.end()) {
            return known->second;
        }
        const SystemFace* face = lookUp(collection, style);
        found_.emplace(key, face);
        return face;
    }

  private:
    // The file and index fontconfig matches; none when its face lacks the script.
    std::optional<std::pair<std::string, int>> match(CjkCollection collection, CjkFontStyle style) {
        if (!configRead_) {
            // Set before loading, so a configuration that fails to load is not tried again and
            // later matches find none.
            configRead_ = true;
            config_.reset(FcInitLoadConfigAndFonts());
        }
        if (!config_) {
            return std::nullopt;
        }
        const std::unique_ptr<FcPattern, PatternDestroyer> pattern(FcPatternCreate());
        if (!pattern) {
            return std::nullopt;
        }
        const auto text = [](const char* s) { return reinterpret_cast<const FcChar8*>(s); };
        FcPatternAddString(pattern.get(), FC_FAMILY, text(style.serif ? "serif" : "sans-serif"));
        FcPatternAddString(pattern.get(), FC_LANG, text(fontconfigLanguageOf(collection)));
        FcPatternAddInteger(pattern.get(), FC_WEIGHT,
                            style.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
        // Both substitutions must come before FcFontMatch: they apply the configuration's rules
        // and fill in the properties left unset.
        FcConfigSubstitute(config_.get(), pattern.get(), FcMatchPattern);
        FcDefaultSubstitute(pattern.get());
        FcResult result = FcResultNoMatch;
        const std::unique_ptr<FcPattern, PatternDestroyer> matched(
            FcFontMatch(config_.get(), pattern.get(), &result));
        if (!matched || result != FcResultMatch) {
            return std::nullopt;
        }
        FcCharSet* charset = nullptr;
        const auto [first, second] = probeCharacters(collection);
        // fontconfig returns the closest font even when it lacks the language asked for, so the
        // match counts only if its character set holds both probes.
        if (FcPatternGetCharSet(matched.get(), FC_CHARSET, 0, &charset) != FcResultMatch ||
            !FcCharSetHasChar(charset, first) || !FcCharSetHasChar(charset, second)) {
            return std::nullopt;
        }
        FcChar8* file = nullptr;
        if (FcPatternGetString(matched.get(), FC_FILE, 0, &file) != FcResultMatch ||
            file == nullptr) {
            return std::nullopt;
        }
        // Stays 0 when the pattern has no index.
        int index = 0;
        FcPatternGetInteger(matched.get(), FC_INDEX, 0, &index);
        // The file name belongs to the matched pattern, which is destroyed on return, so it is
        // copied into a string.
        return std::make_pair(std::string(reinterpret_cast<const char*>(file)), index);
    }

    const SystemFace* lookUp(CjkCollection collection, CjkFontStyle style) {
        const auto location = match(collection, style);
        if (!location) {
            return nullptr;
        }
        // Different requests can match one face, for example bold where only a regular weight is
        // installed; they then share one SystemFace.
        for (const auto& face : faces_) {
            if (face->path == location->first && face->index == location->second) {
                return face.get();
            }
        }
        // Keyed by path alone, so faces with different indexes in one file share a single mapping.
        auto mapping = mappings_.find(location->first);
        if (mapping == mappings_.end()) {
            auto mapped = MappedFile::open(location->first, kMaxFaceFileBytes);
            if (!mapped) {
                return nullptr;
            }
            mapping = mappings_.emplace(location->first, std::move(*mapped).keepForProcess()).first;
        }
        auto face = std::make_unique<SystemFace>();
        face->path = location->first;
        face->index = location->second;
        face->data = mapping->second.data();
        face->size = mapping->second.size();
        // The vector holds pointers, so its growth does not move faces already handed out.
        faces_.push_back(std::move(face));
        return faces_.back().get();
    }

    std::mutex mutex_;
    bool configRead_ = false;
    std::unique_ptr<FcConfig, ConfigDestroyer> config_;
    // Answers by collection and style, the faces handed out and the files they live in; all
    // kept for the life of the process.
    std::map<int, const SystemFace*> found_;
    std::vector<std::unique_ptr<SystemFace>> faces_;
    std::map<std::string, std::span<const std::uint8_t>> mappings_;
};

}  // namespace

const SystemFace* systemCjkFace(CjkCollection collection, CjkFontStyle style) noexcept {
    try {
        // The mapped files themselves are never unmapped, so fonts made from them stay valid
        // to the end of the process.
        static FaceRegistry registry;
        return registry.find(collection, style);
    } catch (...) {
        // An exception, such as one for lack of memory, must not leave a noexcept function. It
        // reaches here before an answer is stored, so a later call looks again.
        return nullptr;
    }
}

}  // namespace qm
