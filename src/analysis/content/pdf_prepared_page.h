// What analysing a page needs of its document, read out of it as plain values: the page's box,
// its decoded content, its fonts and images, and the forms it may paint. A prepared page holds
// nothing of qpdf, so the thread that read it may hand it to another for scanning.
#pragma once

#include <qpdf/QPDFObjGen.hh>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "analysis/fonts/pdf_font_info.h"
#include "analysis/images/pdf_image_info.h"
#include "analysis/pipeline/pdf_parse_target.h"
#include "platform/geometry.h"

// The fonts, images and forms of one resource dictionary. Images and forms whose optional
// content is off are left out.
struct PDFPreparedScope {
    std::map<std::string, qm::PDFFontInfo::Shared, std::less<>> fonts;
    std::map<std::string, PDFImageInfoRef, std::less<>> images;
    // The form XObjects by name, each found by its object in the page's forms.
    std::map<std::string, QPDFObjGen, std::less<>> forms;
    // The names of /Properties that mark optional content that is off.
    std::set<std::string, std::less<>> hiddenProperties;
};

struct PDFPreparedForm {
    // Null for a form whose content does not decode.
    std::shared_ptr<const std::string> content;
    qm::AffineTransform matrix = qm::AffineTransform::identity();
    // Null for a form without resources of its own: it paints with its caller's.
    std::shared_ptr<const PDFPreparedScope> scope;
};

struct PDFPreparedPage {
    std::uint64_t number = 0;
    PDFParseTarget targets = 0;
    // False when the document gave no page object.
    bool hasPage = false;
    // A stop came while the page was read: it is not to be scanned.
    bool cancelled = false;
    // The box the display shows.
    std::optional<qm::RectD> box;
    std::shared_ptr<const PDFPreparedScope> scope;
    // None when no content stream decodes, or when reading the page failed before its content.
    std::optional<std::string> content;
    // Every form the page's resources lead to, by object; a form missing here could not be read
    // and paints nothing.
    std::map<QPDFObjGen, std::shared_ptr<const PDFPreparedForm>> forms;
};
