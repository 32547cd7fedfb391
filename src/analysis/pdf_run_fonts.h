// The fonts the threads of one parse run have made, by object, so that a font used on pages of
// several threads is converted and decoded once: the other threads take its value and
// decoding and make only metrics of their own. Each thread's document reads the same file, so
// an object number names the same font on every thread.
#pragma once

#include <qpdf/QPDFObjGen.hh>

#include <map>
#include <mutex>
#include <optional>

#include "analysis/pdf_font_info.h"

class PDFRunFonts {
  public:
    // What the run holds of the font object `id`; none when no thread has made it yet.
    std::optional<qm::PDFFontInfo::Shared> find(QPDFObjGen id) const;
    // Keeps what `font` shares for the other threads, unless a thread has kept it already.
    void insert(QPDFObjGen id, const qm::PDFFontInfo& font);

  private:
    mutable std::mutex mutex_;
    std::map<QPDFObjGen, qm::PDFFontInfo::Shared> fonts_;
};
