/*
 * Reads the start of an array object token by token from its file offset, without having qpdf
 * build the object. The offset comes from a table made from the cross-reference entries and kept
 * between calls. The object header is checked against the wanted id, then a stack of open arrays
 * collects the values until the outermost array closes or the limit is reached. Whatever it cannot
 * represent gives no result, so that the caller can turn to qpdf.
 */
#include "analysis/objects/pdf_array_prefix_reader.h"

#include <qpdf/QPDFTokenizer.hh>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/provider_input_source.h"

namespace {

using Token = QPDFTokenizer::Token;

// Integer tokens may not fit 64 bits; those are left to qpdf.
std::optional<long long> integerOf(const std::string& text) {
    long long value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // `std::from_chars` does not accept a leading plus sign, which PDF numbers may have.
    if (begin != end && *begin == '+') {
        ++begin;
    }
    const auto [ptr, error] = std::from_chars(begin, end, value);
    // Text left over after the digits also counts as a failure.
    if (error != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<qm::PDFArray> PDFArrayPrefixReader::read(QPDF& pdf, QPDFObjGen id,
                                                       std::size_t limit) {
    if (!source_) {
        return std::nullopt;
    }
    try {
        // The table is built once and reused until a different document is passed, so repeated
        // reads cost only a binary search.
        if (offsetsOf_ != &pdf) {
            offsets_.clear();
            // The table comes ordered by object.
            for (const auto& [object, entry] : pdf.getXRefTable()) {
                // Type 1 entries are objects stored at a file offset; objects in object streams
                // have no offset of their own and are left out.
                if (entry.getType() == 1) {
                    offsets_.emplace_back(object, entry.getOffset());
                }
            }
            offsetsOf_ = &pdf;
        }
        // The binary search relies on the table's ascending order. It finds the first entry not
        // below `id`, which may be another object, hence the comparison that follows.
        const auto found =
            std::lower_bound(offsets_.begin(), offsets_.end(), id,
                             [](const std::pair<QPDFObjGen, qpdf_offset_t>& entry,
                                const QPDFObjGen& wanted) { return entry.first < wanted; });
        if (found == offsets_.end() || found->first != id) {
            return std::nullopt;
        }
        const auto input = std::make_shared<qm::ProviderInputSource>(source_, "array");
        input->seek(found->second, SEEK_SET);
        QPDFTokenizer tokenizer;
        // No number is longer; a longer token comes out bad instead of being read whole.
        constexpr std::size_t kMaxToken = 1024;
        const auto next = [&] { return tokenizer.readToken(input, "array", true, kMaxToken); };
        // The object's header: "id generation obj".
        const Token number = next();
        const Token generation = next();
        const Token keyword = next();
        // A wrong offset may land on another object or in the middle of data, so both numbers and
        // the keyword must match before anything is taken as the array.
        if (number.getType() != QPDFTokenizer::tt_integer ||
            generation.getType() != QPDFTokenizer::tt_integer ||
            integerOf(number.getValue()) != id.getObj() ||
            integerOf(generation.getValue()) != id.getGen() || !keyword.isWord("obj")) {
            return std::nullopt;
        }
        if (next().getType() != QPDFTokenizer::tt_array_open) {
            return std::nullopt;
        }
        // The arrays being read, the outermost first.
        std::vector<qm::PDFArray> open(1);
        std::size_t values = 0;
        // Integers read in a row: the last two could be a reference's numbers.
        int integersInRow = 0;
        while (!open.empty()) {
            const Token token = next();
            switch (token.getType()) {
                case QPDFTokenizer::tt_integer: {
                    const auto value = integerOf(token.getValue());
                    if (!value) {
                        return std::nullopt;
                    }
                    // An integer is stored before it is known whether it begins a reference. In
                    // "12 0 R" the 12 and 0 are added first, then the "R" reaches the default case
                    // and the whole result is dropped.
                    open.back().emplace_back(*value);
                    ++values;
                    ++integersInRow;
                    break;
                }
                case QPDFTokenizer::tt_real: {
                    const double value = std::strtod(token.getValue().c_str(), nullptr);
                    if (std::isfinite(value)) {
                        // Rounding through float makes 0.1 come out as about 0.10000000149.
                        open.back().emplace_back(static_cast<double>(static_cast<float>(value)));
                        ++values;
                    }
                    integersInRow = 0;
                    break;
                }
                case QPDFTokenizer::tt_null:
                    integersInRow = 0;
                    break;
                case QPDFTokenizer::tt_array_open:
                    // `open` includes the outermost array, so with a `kMaxDepth` of 4 it holds at
                    // most five arrays.
                    if (static_cast<int>(open.size()) > kMaxDepth) {
                        return std::nullopt;
                    }
                    open.emplace_back();
                    // A nested array counts when it opens, not when it closes, so empty ones use
                    // up the limit too.
                    ++values;
                    integersInRow = 0;
                    break;
                case QPDFTokenizer::tt_array_close: {
                    // Moved out before the pop, which destroys the stack's element.
                    qm::PDFArray closed = std::move(open.back());
                    open.pop_back();
                    if (open.empty()) {
                        return closed;
                    }
                    open.back().emplace_back(std::move(closed));
                    integersInRow = 0;
                    break;
                }
                default:
                    // References, names, strings, dictionaries or damage.
                    return std::nullopt;
            }
            if (values < limit) {
                continue;
            }
            // The limit is reached: the values read stand unless the last integer begins or
            // ends a reference, which two more tokens tell.
            if (integersInRow > 0) {
                const Token after = next();
                if (after.isWord("R") ||
                    (after.getType() == QPDFTokenizer::tt_integer && next().isWord("R"))) {
                    return std::nullopt;
                }
            }
            // Arrays still open are closed from the inside out, keeping the values read so far.
            // With a limit of 3, "[1 [2 3] 4]" gives [1 [2]].
            while (open.size() > 1) {
                qm::PDFArray closed = std::move(open.back());
                open.pop_back();
                open.back().emplace_back(std::move(closed));
            }
            return std::move(open.front());
        }
    } catch (const std::exception&) {
        // Unreadable: left to qpdf.
    }
    return std::nullopt;
}
