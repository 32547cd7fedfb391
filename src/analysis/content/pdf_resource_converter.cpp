/*
 * Turns qpdf objects into plain values, and builds font and image descriptions from them. Fonts
 * pass through the recursive conversion, which sends embedded font programs and separately stored
 * width arrays down cheaper routes; images only have their subtype checked before their
 * description is made. One budget travels through a whole conversion, counting nodes and stream
 * bytes and remembering the containers currently open. Whatever cannot be converted is left out of
 * its parent and does not fail the whole. Finished fonts and images are cached by object for later
 * requests.
 */
#include "analysis/content/pdf_resource_converter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/fonts/pdf_glyph_info.h"
#include "analysis/objects/pdf_stream_data.h"

namespace {

bool isAscii(std::string_view text) {
    // The cast matters where char is signed: byte 0xE9 would be negative there and pass as less
    // than 0x80.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A name or key without its slash; none when its bytes are not ASCII.
std::optional<std::string> asciiName(const std::string& name) {
    std::string_view view = name;
    // Only one leading slash goes, and an empty name gives an empty string, not none.
    if (!view.empty() && view.front() == '/') {
        view.remove_prefix(1);
    }
    if (!isAscii(view)) {
        return std::nullopt;
    }
    return std::string(view);
}

bool isIndirect(const QPDFObjectHandle& object) {
    return object.getObjGen().isIndirect();
}

// An embedded font program is read only for the few fonts whose codes it decides, so it is kept
// as stored rather than decoded with every font.
bool keptAsStored(std::string_view key) {
    return key == "FontFile" || key == "FontFile2" || key == "FontFile3";
}

// Width arrays may list far more values than any font has codes; analysis reads at most
// qm::PDFGlyphInfo::kMaxWidthEntries codes of them. A composite font's entry for one code takes up
// to five values ("c [w1y v1x v1y]").
constexpr std::size_t kMaxCompositeWidthValues = qm::PDFGlyphInfo::kMaxWidthEntries * 5;

std::optional<long long> integerKey(QPDFObjectHandle& dictionary, const char* key) {
    QPDFObjectHandle value = dictionary.getKey(key);
    if (value.isInteger()) {
        return value.getIntValue();
    }
    if (value.isReal()) {
        // A real is cut towards zero, so 32.7 counts as 32.
        return static_cast<long long>(value.getNumericValue());
    }
    return std::nullopt;
}

// The values of a simple font's widths that cover FirstChar to LastChar, capped.
std::size_t simpleWidthValues(QPDFObjectHandle& font) {
    const auto first = integerKey(font, "/FirstChar");
    const auto last = integerKey(font, "/LastChar");
    constexpr auto cap = static_cast<long long>(qm::PDFGlyphInfo::kMaxWidthEntries);
    // FirstChar 32 and LastChar 255 give 224 values. A missing bound, a reversed range or one
    // longer than the cap falls back to the cap, so a bad range still gets its widths read.
    if (!first || !last || *last < *first || *last - *first >= cap) {
        return qm::PDFGlyphInfo::kMaxWidthEntries;
    }
    return static_cast<std::size_t>(*last - *first + 1);
}

// Counts nested arrays as well as what they hold: [1 [500 600]] gives 2 for the outer level plus 2
// for the inner, so 4. The outermost array itself is not counted.
std::size_t valuesIn(const qm::PDFArray& array) {
    std::size_t count = array.size();
    for (const qm::PDFValue& value : array) {
        if (const qm::PDFArray* inner = value.array()) {
            count += valuesIn(*inner);
        }
    }
    return count;
}

}  // namespace

std::optional<qm::PDFValue> PDFResourceConverter::convert(QPDFObjectHandle object) const {
    // The budget starts afresh for each outer call, so one large object does not use up the
    // allowance of the next.
    Budget budget;
    return convert(object, 0, false, budget);
}

std::optional<qm::PDFValue> PDFResourceConverter::convert(QPDFObjectHandle object, int depth,
                                                          bool inArray, Budget& budget) const {
    // None tells the caller to leave the value out. The node is charged before its type is known,
    // so nulls and unusable values use up budget too.
    if (depth > limits_.maxDepth || budget.nodes >= limits_.maxNodes) {
        return std::nullopt;
    }
    ++budget.nodes;
    if (object.isNull()) {
        // A dropped array item leaves no gap: [1 null 2] becomes two values.
        return std::nullopt;
    }
    if (object.isBool()) {
        return qm::PDFValue(object.getBoolValue());
    }
    if (object.isInteger()) {
        const long long value = object.getIntValue();
        // Direct array items keep their full value; elsewhere an integer is clamped to 32 bits, so
        // 3000000000 becomes 2147483647. A dictionary inside an array starts again with inArray
        // false.
        if (inArray) {
            return qm::PDFValue(value);
        }
        const long long clamped =
            std::clamp<long long>(value, std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max());
        return qm::PDFValue(clamped);
    }
    if (object.isReal()) {
        const double value = object.getNumericValue();
        if (!std::isfinite(value)) {
            return std::nullopt;
        }
        // Going through float rounds to single precision: 0.1 is kept as about 0.10000000149.
        return qm::PDFValue(static_cast<double>(static_cast<float>(value)));
    }
    if (object.isName()) {
        if (auto name = asciiName(object.getName())) {
            return qm::PDFValue(std::move(*name));
        }
        return std::nullopt;
    }
    if (object.isString()) {
        return qm::PDFValue(object.getUTF8Value());
    }

    // Containers: an object already on the path is not entered again.
    const QPDFObjGen id = object.getObjGen();
    const bool indirect = isIndirect(object);
    // A loop of references would otherwise recurse until the depth limit. Direct objects need no
    // entry, as a loop has to pass through an indirect one.
    if (indirect && !budget.path.insert(id).second) {
        return std::nullopt;
    }
    std::optional<qm::PDFValue> result;
    if (object.isArray()) {
        qm::PDFArray array;
        for (QPDFObjectHandle& item : object.aitems()) {
            if (budget.nodes >= limits_.maxNodes) {
                break;
            }
            if (auto value = convert(item, depth + 1, true, budget)) {
                array.push_back(std::move(*value));
            }
        }
        result = qm::PDFValue(std::move(array));
    } else if (object.isDictionary() || object.isStream()) {
        if (object.isStream()) {
            // The sizes are unsigned, so the subtraction is guarded against wrapping round.
            const std::size_t left =
                limits_.maxBytes > budget.bytes ? limits_.maxBytes - budget.bytes : 0;
            const auto data = PDFStreamData::copy(object, left);
            // Data that is incomplete or would fill the remaining allowance is dropped whole. The
            // result then stays empty, but control still reaches the path clean-up below. Only the
            // bytes are kept, not the stream's dictionary.
            if (data && !data->incomplete && data->bytes.size() < left) {
                budget.bytes += data->bytes.size();
                result = qm::PDFValue(qm::PDFStreamBytes{data->bytes});
            }
        } else {
            qm::PDFDictionary dictionary;
            // Walking a dictionary's items makes qpdf read each value whole: width arrays held
            // in objects of their own are read first, as far as needed, and left out of the walk.
            QPDFObjectHandle walked = object;
            bool copied = false;
            for (const char* key : {"Widths", "W", "W2"}) {
                // Tried on any dictionary, not just fonts. Without a value here the key stays in
                // the walk and is converted like the others.
                auto value = widthArray(object, key, depth + 1, budget);
                if (!value) {
                    continue;
                }
                dictionary.insert_or_assign(key, std::move(*value));
                if (!copied) {
                    // Keys are removed from a copy, since removing them from `object` would change
                    // the document's own dictionary. One copy serves all three keys.
                    walked = object.shallowCopy();
                    copied = true;
                }
                walked.removeKey(std::string("/") + key);
            }
            for (auto& [key, item] : walked.ditems()) {
                auto name = asciiName(key);
                if (!name) {
                    continue;
                }
                std::optional<qm::PDFValue> value;
                // A font program key whose value is not a stream takes the ordinary conversion.
                if (keptAsStored(*name) && item.isStream()) {
                    value = storedStream(item, budget);
                } else {
                    value = convert(item, depth + 1, false, budget);
                }
                if (value) {
                    dictionary.insert_or_assign(std::move(*name), std::move(*value));
                }
            }
            result = qm::PDFValue(std::move(dictionary));
        }
    }
    if (indirect) {
        // Taken off the path on leaving, so an object used by two siblings is converted both
        // times; only an object inside itself is refused.
        budget.path.erase(id);
    }
    return result;
}

std::optional<qm::PDFValue> PDFResourceConverter::storedStream(const QPDFObjectHandle& stream,
                                                               Budget& budget) const {
    if (budget.nodes >= limits_.maxNodes) {
        return std::nullopt;
    }
    ++budget.nodes;
    const std::size_t left = limits_.maxBytes > budget.bytes ? limits_.maxBytes - budget.bytes : 0;
    auto encoded = PDFStreamData::encode(stream, left);
    // The stored size draws on the same byte allowance as decoded streams, and data that reaches
    // the limit is refused here as well.
    if (!encoded || encoded->bytes.size() >= left) {
        return std::nullopt;
    }
    budget.bytes += encoded->bytes.size();
    return qm::PDFValue(std::move(*encoded));
}

std::optional<qm::PDFValue> PDFResourceConverter::widthArray(QPDFObjectHandle& font,
                                                             const std::string& key, int depth,
                                                             Budget& budget) const {
    if (!arrayReader_ || depth > limits_.maxDepth || budget.nodes >= limits_.maxNodes) {
        return std::nullopt;
    }
    // Neither looking a key up nor asking whether its value is a reference reads the value.
    QPDFObjectHandle array = font.getKey("/" + key);
    QPDF* const owner = array.getOwningQPDF();
    // An array written directly in the dictionary has no object number to read it by, so the
    // ordinary walk handles it.
    if (!array.isIndirect() || owner == nullptr) {
        return std::nullopt;
    }
    const std::size_t wanted = key == "Widths" ? simpleWidthValues(font) : kMaxCompositeWidthValues;
    // The check at the top ensures nodes is below maxNodes, so this subtraction cannot wrap.
    const std::size_t limit = std::min(wanted, limits_.maxNodes - budget.nodes);
    auto values = arrayReader_->read(*owner, array.getObjGen(), limit);
    if (!values) {
        return std::nullopt;
    }
    // Charges the array itself and everything in it, as the ordinary conversion would: [1 [500
    // 600]] costs 5 nodes.
    budget.nodes += 1 + valuesIn(*values);
    return qm::PDFValue(std::move(*values));
}

std::shared_ptr<qm::PDFFontInfo> PDFResourceConverter::fontInfo(QPDFObjectHandle font,
                                                                const std::atomic<bool>* stop) {
    if (!font.isDictionary()) {
        return nullptr;
    }
    // Direct objects all share the same empty id, so caching them would mix up different fonts.
    const bool indirect = isIndirect(font);
    if (indirect) {
        if (const auto it = fonts_.find(font.getObjGen()); it != fonts_.end()) {
            return it->second;
        }
    }
    std::shared_ptr<qm::PDFFontInfo> info;
    if (auto value = convert(font); value && value->dictionary()) {
        ++fontConversions_;
        info = std::make_shared<qm::PDFFontInfo>(
            std::make_shared<const qm::PDFValue>(std::move(*value)), fontTableBudget_.get(), stop);
        if (stop != nullptr && stop->load(std::memory_order_acquire)) {
            // It may lack what the stop cut short.
            return info;
        }
    }
    if (indirect) {
        // A null result is stored too, so a font that did not convert is not tried again. A
        // stopped one has already returned above and can be built in full later.
        fonts_.emplace(font.getObjGen(), info);
    }
    return info;
}

PDFImageInfoRef PDFResourceConverter::imageInfo(QPDFObjectHandle stream, const std::string& name) {
    if (!stream.isStream()) {
        return nullptr;
    }
    QPDFObjectHandle subtype = stream.getDict().getKey("/Subtype");
    if (!subtype.isName() || subtype.getName() != "/Image") {
        return nullptr;
    }
    // The name is part of the key because the description is made with it: one stream used under
    // two names gets two entries.
    const auto key = std::make_pair(stream.getObjGen(), name);
    if (const auto it = images_.find(key); it != images_.end()) {
        return it->second;
    }
    PDFImageInfoRef info = PDFImageInfo::initWithStream(stream, name, imageCache_);
    images_.emplace(key, info);
    return info;
}
