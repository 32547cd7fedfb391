/*
 * Reads a page, its resources and the forms reachable from them into a PDFPreparedPage. The page's
 * scope is read first and lists the forms it names; then come the page's content and, from a list
 * of pending forms, each form with its own scope, which may add more forms. Scopes are shared by
 * object id within one page, while forms are kept across pages up to a byte limit. A stop request
 * or an error ends the reading early and leaves the page with what it has.
 */
#include "analysis/content/pdf_page_preparer.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <qpdf/QPDF.hh>

#include "analysis/objects/pdf_stream_data.h"
#include "platform/pdf_document.h"

namespace {

// A form's Matrix: six finite numbers, else the identity.
qm::AffineTransform formMatrix(QPDFObjectHandle dict) {
    QPDFObjectHandle matrix = dict.getKey("/Matrix");
    if (!matrix.isArray() || matrix.getArrayNItems() != 6) {
        return qm::AffineTransform::identity();
    }
    double v[6];
    for (int i = 0; i < 6; ++i) {
        QPDFObjectHandle item = matrix.getArrayItem(i);
        // One unusable entry discards the whole matrix, so no mix of read and default numbers
        // arises.
        if (!item.isNumber() || !std::isfinite(item.getNumericValue())) {
            return qm::AffineTransform::identity();
        }
        v[i] = item.getNumericValue();
    }
    return {v[0], v[1], v[2], v[3], v[4], v[5]};
}

bool isForm(QPDFObjectHandle xobject) {
    if (!xobject.isStream()) {
        return false;
    }
    QPDFObjectHandle subtype = xobject.getDict().getKey("/Subtype");
    return subtype.isName() && subtype.getName() == "/Form";
}

}  // namespace

// A null converter is replaced by a new one; null fonts just mean that converted fonts are not
// adopted anywhere.
PDFPagePreparer::PDFPagePreparer(std::shared_ptr<PDFResourceConverter> converter,
                                 std::shared_ptr<PDFFontInstances> fonts)
    : converter_(converter ? std::move(converter) : std::make_shared<PDFResourceConverter>()),
      fonts_(std::move(fonts)) {}

PDFPreparedPage PDFPagePreparer::prepare(QPDFObjectHandle page, std::uint64_t number,
                                         PDFParseTarget targets, const std::atomic<bool>* cancel) {
    PDFPreparedPage prepared;
    prepared.number = number;
    prepared.targets = targets;
    if (!page.isDictionary()) {
        return prepared;
    }
    prepared.hasPage = true;
    Reading reading{prepared, cancel, optionalContent(page), {}, {}};
    try {
        // The box the display shows, with its fallbacks for missing or degenerate boxes.
        prepared.box = qm::readPageGeometry(page).cropBox;
        // The resources may come from a parent node of the page tree, hence the inherited lookup.
        ReadScope read = scope(reading, qm::inheritedPageAttribute(page, "/Resources"));
        prepared.scope = std::move(read.scope);
        reading.pending = std::move(read.forms);
        if (!stopped(reading)) {
            prepared.content = contentData(page.getKey("/Contents"));
        }
        // Without content nothing can paint a form, so none is read.
        if (prepared.content) {
            readForms(reading);
        }
    } catch (const std::exception&) {
        // The page keeps what was read before the error.
    }
    return prepared;
}

const PDFOptionalContent& PDFPagePreparer::optionalContent(const QPDFObjectHandle& page) {
    // The catalog is read once, at the first page, and its states serve all later pages, so one
    // preparer must be used for pages of one document.
    if (!optionalContent_) {
        QPDF* const owner = page.getOwningQPDF();
        // prepare calls this outside its own try block, so an error must be dealt with here.
        try {
            optionalContent_.emplace(owner != nullptr ? owner->getRoot()
                                                      : QPDFObjectHandle::newNull());
        } catch (const std::exception&) {
            // A catalog that cannot be read hides nothing.
            optionalContent_.emplace(QPDFObjectHandle::newNull());
        }
    }
    return *optionalContent_;
}

bool PDFPagePreparer::stopped(Reading& reading) const {
    // Once set, the page's mark stays, so every later check stops too. The flag carries no other
    // data, so a relaxed load is enough.
    if (reading.cancel != nullptr && reading.cancel->load(std::memory_order_relaxed)) {
        reading.page.cancelled = true;
    }
    return reading.page.cancelled;
}

PDFPagePreparer::ReadScope PDFPagePreparer::scope(Reading& reading, QPDFObjectHandle resources) {
    auto scope = std::make_shared<PDFPreparedScope>();
    // `read` shares the scope filled below, so even an early return hands back the entries made so
    // far.
    ReadScope read{scope, {}};
    if (!resources.isDictionary()) {
        return read;
    }
    const QPDFObjGen id = resources.getObjGen();
    // Only an indirect dictionary has an id of its own to be found by; direct ones are read each
    // time.
    if (id.isIndirect()) {
        if (const auto it = reading.scopes.find(id); it != reading.scopes.end()) {
            return it->second;
        }
    }
    const PDFParseTarget targets = reading.page.targets;
    if (targets & PDFParseTargetText) {
        QPDFObjectHandle fonts = resources.getKey("/Font");
        if (fonts.isDictionary()) {
            for (auto& [key, font] : fonts.ditems()) {
                if (stopped(reading)) {
                    return read;
                }
                if (auto info = converter_->fontInfo(font, reading.cancel)) {
                    // The key loses its slash, `/F1` becoming `F1`, because the scanner's names
                    // come without one.
                    scope->fonts.emplace(key.substr(1), info->shared());
                    if (fonts_) {
                        fonts_->adopt(info);
                    }
                }
            }
        }
    }
    QPDFObjectHandle properties = resources.getKey("/Properties");
    if (properties.isDictionary()) {
        for (auto& [key, property] : properties.ditems()) {
            if (!reading.optional.isVisible(property)) {
                // Only hidden names are stored; a name not in the set counts as shown.
                scope->hiddenProperties.insert(key.substr(1));
            }
        }
    }
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    if (xobjects.isDictionary()) {
        for (auto& [key, xobject] : xobjects.ditems()) {
            if (stopped(reading)) {
                return read;
            }
            // An image or form whose optional content is off is not drawn.
            if (xobject.isStream() &&
                !reading.optional.isVisible(xobject.getDict().getKey("/OC"))) {
                continue;
            }
            std::string name = key.substr(1);
            if (targets & PDFParseTargetImage) {
                if (auto info = converter_->imageInfo(xobject, name)) {
                    scope->images.emplace(name, std::move(info));
                    continue;
                }
            }
            // An XObject that gave no image info above also comes here, and is left out unless it
            // is a form.
            if (isForm(xobject)) {
                const QPDFObjGen form = xobject.getObjGen();
                scope->forms.emplace(std::move(name), form);
                // The form is only noted here. readForms reads it later from a list, so deep
                // nesting does not deepen the call stack.
                read.forms.emplace_back(form, xobject);
            }
        }
    }
    // Reached only when no stop cut the reading short, so an incomplete scope is never reused.
    if (id.isIndirect()) {
        reading.scopes.emplace(id, read);
    }
    return read;
}

void PDFPagePreparer::readForms(Reading& reading) {
    PDFPreparedPage& page = reading.page;
    while (!reading.pending.empty() && !stopped(reading)) {
        const FoundForm found = std::move(reading.pending.back());
        reading.pending.pop_back();
        const QPDFObjGen id = found.first;
        // A form already entered, even as null after an error, is not read again. This also ends
        // the loop for forms that name each other.
        if (page.forms.contains(id)) {
            continue;
        }
        // Owns a form that keep() does not store, so that `form` stays valid to the end of this
        // round.
        KeptForm unkept;
        const KeptForm* form = nullptr;
        if (const auto it = keptForms_.find(id); it != keptForms_.end()) {
            form = &it->second;
        } else {
            try {
                KeptForm read = readForm(reading, found.second);
                // A form read while a stop came may lack what the stop cut short.
                form = &keep(id, std::move(read), !stopped(reading), unkept);
            } catch (const std::exception&) {
                // A form whose objects cannot be read paints nothing.
                page.forms.emplace(id, nullptr);
                continue;
            }
        }
        page.forms.emplace(id, form->form);
        // Needed for a kept form too: the forms it names may not have been entered for this page
        // yet.
        reading.pending.insert(reading.pending.end(), form->forms.begin(), form->forms.end());
    }
}

PDFPagePreparer::KeptForm PDFPagePreparer::readForm(Reading& reading, QPDFObjectHandle form) {
    auto prepared = std::make_shared<PDFPreparedForm>();
    KeptForm read;
    QPDFObjectHandle dict = form.getDict();
    // Without content the form keeps no scope and queues no further forms.
    if (auto data = contentData(form)) {
        prepared->content = std::make_shared<const std::string>(std::move(*data));
        QPDFObjectHandle resources = dict.getKey("/Resources");
        // A form without resources of its own gets a null scope, not an empty one.
        if (resources.isDictionary()) {
            ReadScope scoped = scope(reading, resources);
            prepared->scope = std::move(scoped.scope);
            read.forms = std::move(scoped.forms);
        }
        prepared->matrix = formMatrix(dict);
    }
    read.form = std::move(prepared);
    return read;
}

const PDFPagePreparer::KeptForm& PDFPagePreparer::keep(QPDFObjGen id, KeptForm form, bool complete,
                                                       KeptForm& unkept) {
    const std::size_t bytes = form.form->content ? form.form->content->size() : 0;
    // An incomplete form must not serve later pages, and one that would pass the byte limit is
    // used for this page only. Only content bytes are counted. The result refers to the store or
    // to `unkept`, so the caller must keep the latter alive.
    if (!complete || keptFormBytes_ + bytes > kKeptFormBytes) {
        unkept = std::move(form);
        return unkept;
    }
    keptFormBytes_ += bytes;
    return keptForms_.emplace(id, std::move(form)).first->second;
}

std::optional<std::string> PDFPagePreparer::contentData(QPDFObjectHandle contents) {
    std::string data;
    // Tells content that is empty from content that could not be read: an empty stream still gives
    // a newline, none at all gives nullopt.
    bool any = false;
    // A stream that cannot be decoded adds what came out before its error, or nothing; the
    // other streams of the page still count.
    const auto append = [&data, &any](QPDFObjectHandle stream) {
        if (!stream.isStream() || data.size() >= kMaxContentBytes) {
            return;
        }
        const std::size_t left = kMaxContentBytes - data.size();
        const auto copy = PDFStreamData::copy(stream, left);
        // Data still in another format, such as an encoded image, is no operator text.
        if (!copy || copy->format != PDFStreamData::Format::Raw) {
            return;
        }
        any = true;
        // One byte is held back for the newline: with 10 left, a 10-byte stream gives 9 bytes and
        // the newline, which fills the limit exactly. `left` is at least 1 here, so the
        // subtraction cannot wrap.
        data.append(copy->bytes, 0, std::min(copy->bytes.size(), left - 1));
        // Keeps the last token of one stream from running into the first of the next.
        data += '\n';
    };
    if (contents.isArray()) {
        for (QPDFObjectHandle& item : contents.aitems()) {
            append(item);
        }
    } else {
        append(contents);
    }
    if (!any) {
        return std::nullopt;
    }
    return data;
}
