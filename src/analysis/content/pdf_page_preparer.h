// Reads out of a document, on the thread that owns it, what analysing its pages needs (see
// PDFPreparedPage). A preparer serves the pages of one run in turn; forms it reads stay with it
// for later pages, within a budget.
#pragma once

#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/content/pdf_font_instances.h"
#include "analysis/content/pdf_optional_content.h"
#include "analysis/content/pdf_prepared_page.h"
#include "analysis/content/pdf_resource_converter.h"

class PDFPagePreparer {
  public:
    // Decoded content bytes of one page or form at most.
    static constexpr std::size_t kMaxContentBytes = std::size_t{256} << 20;
    // Content bytes of the forms kept for later pages at most.
    static constexpr std::size_t kKeptFormBytes = std::size_t{64} << 20;

    // Converts resources with `converter`; the fonts it makes are given to `fonts` (may be null),
    // which must scan on this thread.
    PDFPagePreparer(std::shared_ptr<PDFResourceConverter> converter,
                    std::shared_ptr<PDFFontInstances> fonts);
    PDFPagePreparer(const PDFPagePreparer&) = delete;
    PDFPagePreparer& operator=(const PDFPagePreparer&) = delete;

    // Page `number` read out of `page` (the null object for a page the document cannot give).
    // A page that fails partway keeps what was read before; a stop through `cancel` (may be null)
    // marks it cancelled.
    PDFPreparedPage prepare(QPDFObjectHandle page, std::uint64_t number, PDFParseTarget targets,
                            const std::atomic<bool>* cancel = nullptr);

    // The decoded content of a page's Contents or of a form, streams that do not decode left
    // out (what decoded before an error kept); none when no stream decodes at all.
    static std::optional<std::string> contentData(QPDFObjectHandle contents);

  private:
    // A form found in a resource dictionary, still to be read for the page.
    using FoundForm = std::pair<QPDFObjGen, QPDFObjectHandle>;
    // A resource dictionary read, with the forms it names.
    struct ReadScope {
        std::shared_ptr<const PDFPreparedScope> scope;
        std::vector<FoundForm> forms;
    };
    struct KeptForm {
        std::shared_ptr<const PDFPreparedForm> form;
        // The forms of its own resources.
        std::vector<FoundForm> forms;
    };
    // The reading of one page.
    struct Reading {
        PDFPreparedPage& page;
        const std::atomic<bool>* cancel;
        const PDFOptionalContent& optional;
        // Resource dictionaries read for the page, by object.
        std::map<QPDFObjGen, ReadScope> scopes;
        std::vector<FoundForm> pending;
    };

    bool stopped(Reading& reading) const;
    // The optional content of the document that owns `page`, read at its first page.
    const PDFOptionalContent& optionalContent(const QPDFObjectHandle& page);
    ReadScope scope(Reading& reading, QPDFObjectHandle resources);
    // Reads every form the page's resources lead to.
    void readForms(Reading& reading);
    KeptForm readForm(Reading& reading, QPDFObjectHandle form);
    // Keeps a `complete` form for later pages while the budget allows; the form to use either
    // way (`unkept` holds one not kept).
    const KeptForm& keep(QPDFObjGen id, KeptForm form, bool complete, KeptForm& unkept);

    std::shared_ptr<PDFResourceConverter> converter_;
    std::shared_ptr<PDFFontInstances> fonts_;
    std::optional<PDFOptionalContent> optionalContent_;
    std::map<QPDFObjGen, KeptForm> keptForms_;
    std::size_t keptFormBytes_ = 0;
};
