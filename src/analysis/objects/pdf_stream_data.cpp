/*
 * Turns a qpdf stream into plain bytes with the filters undone, except a DCT or JPX codec in last
 * place. The last filter's name picks the path: without such a codec the stream is piped through
 * qpdf, a lone codec's stored bytes are taken as they are, and filters before a codec are run
 * through a scratch stream. Encoding checks the filters without decoding, then keeps the stored
 * bytes and the filter entries as text. Decoding parses that text into a private document and
 * takes the copy path from there.
 */
#include "analysis/objects/pdf_stream_data.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>

#include <vector>

#include "analysis/objects/pdf_object_util.h"

namespace {

// Keeps the first `limit` bytes and drops the rest.
class CappedSink : public Pipeline {
  public:
    // The null next pipeline makes this the end of the chain. The string belongs to the caller and
    // must outlive the sink.
    CappedSink(std::string& out, std::size_t limit)
        : Pipeline("capped sink", nullptr), out_(out), limit_(limit) {}

    // Excess is swallowed without an error, so reaching the cap does not by itself mark a result
    // incomplete. With a limit of 10 and 8 bytes held, a write of 5 appends 2.
    void write(unsigned char const* data, size_t len) override {
        // Cannot wrap as long as the string starts within the limit, because no write takes more
        // than the room left.
        const std::size_t room = limit_ - out_.size();
        const std::size_t take = len < room ? len : room;
        out_.append(reinterpret_cast<const char*>(data), take);
    }
    void finish() override {}

  private:
    std::string& out_;
    std::size_t limit_;
};

// Evens out the forms /Filter and /DecodeParms may take: an array gives its elements, a single
// value a list of one, and null, which is also what a missing key reads as, an empty list.
std::vector<QPDFObjectHandle> asList(QPDFObjectHandle value) {
    std::vector<QPDFObjectHandle> list;
    if (value.isArray()) {
        for (int i = 0; i < value.getArrayNItems(); ++i) {
            list.push_back(value.getArrayItem(i));
        }
    } else if (!value.isNull()) {
        list.push_back(value);
    }
    return list;
}

// Decodes `stream` at the generalized level into `result`; false when qpdf does not filter it.
bool pipe(QPDFObjectHandle stream, std::size_t limit, PDFStreamData::Result& result) {
    CappedSink sink(result.bytes, limit);
    bool attempted = false;
    // The specialized level adds non-lossy filters such as RunLength to the general ones but
    // leaves out lossy ones such as DCT.
    const bool ok = stream.pipeStreamData(&sink, &attempted, 0, qpdf_dl_specialized, true, false);
    const bool hasFilters = !asList(stream.getDict().getKey("/Filter")).empty();
    // Data that qpdf does not filter reaches the sink still encoded, so it must not pass for a
    // result. Without filters the stored bytes are already the answer.
    if (hasFilters && !attempted) {
        return false;
    }
    // A decoding error part way still counts as a result: the bytes that came out are kept and
    // only flagged.
    result.incomplete = !ok;
    return true;
}

// Whether qpdf filters `stream` at the level `copy` asks for, without reading its data.
bool filterable(QPDFObjectHandle stream) {
    const bool hasFilters = !asList(stream.getDict().getKey("/Filter")).empty();
    // This overload answers whether filtering applies, not whether it succeeds, so damaged data
    // passes here and shows only on decoding.
    return !hasFilters || stream.pipeStreamData(nullptr, 0, qpdf_dl_specialized, true, false);
}

// `value` written out with every indirect object in it replaced by its value.
std::string directText(QPDFObjectHandle value) {
    if (value.isNull()) {
        return "null";
    }
    // The text is later parsed into another document, where a reference such as 12 0 R would no
    // longer lead to the same object.
    QPDFObjectHandle copy = value.shallowCopy();
    copy.makeDirect();
    return copy.unparse();
}

// Filters are listed in decoding order, so only a codec in last place can be left encoded.
// [/FlateDecode /DCTDecode] gives JPEG, while [/DCTDecode /FlateDecode] gives Raw.
PDFStreamData::Format formatOfFilters(const std::vector<QPDFObjectHandle>& filters) {
    if (filters.empty()) {
        return PDFStreamData::Format::Raw;
    }
    QPDFObjectHandle back = filters.back();
    if (!back.isName()) {
        return PDFStreamData::Format::Raw;
    }
    const std::string last = back.getName();
    if (last == "/DCTDecode" || last == "/DCT") {
        return PDFStreamData::Format::JPEG;
    }
    if (last == "/JPXDecode") {
        return PDFStreamData::Format::JPEG2000;
    }
    return PDFStreamData::Format::Raw;
}

// A scratch stream holding `data` under `stream`'s filters up to, not including, the last one
// (the image codec) with their parameters; null when the stream has no owning document.
QPDFObjectHandle codecInput(QPDFObjectHandle stream, std::vector<QPDFObjectHandle> filters,
                            std::string data) {
    QPDF* owner = stream.getOwningQPDF();
    if (owner == nullptr) {
        return QPDFObjectHandle::newNull();
    }
    // The list must not be empty here; both callers have found a codec at its end.
    filters.pop_back();
    std::vector<QPDFObjectHandle> parms = asList(stream.getDict().getKey("/DecodeParms"));
    if (!parms.empty()) {
        // Parameters pair with filters by position, so the list is cut, or padded with nulls, to
        // the shortened filter list. Two filters with two parameter entries become one of each.
        parms.resize(filters.size(), QPDFObjectHandle::newNull());
    }
    QPDFObjectHandle scratch = QPDFObjectHandle::newStream(owner);
    scratch.replaceStreamData(
        std::move(data), QPDFObjectHandle::newArray(filters),
        parms.empty() ? QPDFObjectHandle::newNull() : QPDFObjectHandle::newArray(parms));
    return scratch;
}

}  // namespace

PDFStreamData::Format PDFStreamData::formatOf(QPDFObjectHandle stream) {
    if (!stream.isStream()) {
        return Format::Raw;
    }
    return formatOfFilters(asList(stream.getDict().getKey("/Filter")));
}

std::optional<PDFStreamData::Result> PDFStreamData::copy(QPDFObjectHandle stream,
                                                         std::size_t limit) {
    if (!stream.isStream()) {
        return std::nullopt;
    }
    try {
        QPDFObjectHandle dict = stream.getDict();
        std::vector<QPDFObjectHandle> filters = asList(dict.getKey("/Filter"));
        Result result;
        result.format = formatOfFilters(filters);
        if (result.format == Format::Raw) {
            if (!pipe(stream, limit, result)) {
                return std::nullopt;
            }
            return result;
        }
        if (filters.size() == 1) {
            const std::shared_ptr<Buffer> raw = stream.getRawStreamData();
            const std::size_t size = raw->getSize() < limit ? raw->getSize() : limit;
            result.bytes.assign(reinterpret_cast<const char*>(raw->getBuffer()), size);
            return result;
        }
        // Decode the filters before the codec through a scratch stream that names only them.
        const std::shared_ptr<Buffer> raw = stream.getRawStreamData();
        // The stored data goes in whole, because the limit counts decoded bytes in this path.
        QPDFObjectHandle scratch = codecInput(
            stream, std::move(filters),
            std::string(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize()));
        if (!scratch.isStream() || !pipe(scratch, limit, result)) {
            return std::nullopt;
        }
        return result;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<PDFStreamData::Encoded> PDFStreamData::encode(QPDFObjectHandle stream,
                                                            std::size_t limit) {
    if (!stream.isStream()) {
        return std::nullopt;
    }
    try {
        QPDFObjectHandle dict = stream.getDict();
        std::vector<QPDFObjectHandle> filters = asList(dict.getKey("/Filter"));
        const Format format = formatOfFilters(filters);
        if (format == Format::Raw) {
            // Checked while the source document is at hand, so that an undecodable filter is
            // refused now and not at decoding.
            if (!filterable(stream)) {
                return std::nullopt;
            }
        } else if (filters.size() > 1) {
            // The filters before the codec are decoded through a scratch stream, as `copy` does.
            QPDFObjectHandle scratch = codecInput(stream, std::move(filters), std::string());
            // The scratch stream holds no data, which is enough because only its filters are
            // examined.
            if (!scratch.isStream() || !filterable(scratch)) {
                return std::nullopt;
            }
        }
        Encoded encoded;
        encoded.filters = directText(dict.getKey("/Filter"));
        encoded.parms = directText(dict.getKey("/DecodeParms"));
        const std::shared_ptr<Buffer> raw = stream.getRawStreamData();
        // The limit counts stored bytes here, whereas the one given to `decode` counts the bytes
        // it returns.
        const std::size_t size = raw->getSize() < limit ? raw->getSize() : limit;
        encoded.bytes.assign(reinterpret_cast<const char*>(raw->getBuffer()), size);
        return encoded;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<PDFStreamData::Result> PDFStreamData::decode(const Encoded& encoded,
                                                           std::size_t limit) {
    try {
        // A document of this call's own, so that no PDF object is shared with another thread.
        QPDF scratch;
        scratch.setSuppressWarnings(true);
        scratch.emptyPDF();
        QPDFObjectHandle filters = QPDFObjectHandle::parse(&scratch, encoded.filters);
        QPDFObjectHandle parms = QPDFObjectHandle::parse(&scratch, encoded.parms);
        QPDFObjectHandle stream = QPDFObjectHandle::newStream(&scratch);
        stream.replaceStreamData(encoded.bytes, filters, parms);
        // The result holds plain bytes only, so nothing in it refers to the scratch document that
        // ends with this call.
        return copy(stream, limit);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
