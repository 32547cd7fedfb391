// The fonts the threads of one parse run have made, by object, so that a font used on pages of
// several threads is converted and decoded once: the other threads take its value and
// decoding and make only metrics of their own. Each thread's document reads the same file, so
// an object number names the same font on every thread.
#pragma once

#include <qpdf/QPDFObjGen.hh>

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "analysis/fonts/pdf_font_info.h"

class PDFRunFonts {
  public:
    // What the run holds of the font object `id`. While another thread is making it, waits until
    // that thread has made it or given it up. When no thread has made it, the caller is to make
    // it: `claimed` is then set, and the caller ends its claim with insert() or release().
    std::optional<qm::PDFFontInfo::Shared> findOrClaim(QPDFObjGen id, bool& claimed);
    // Keeps what `font` shares for the other threads, unless a thread has kept it already, and
    // ends a claim on `id`.
    void insert(QPDFObjGen id, const qm::PDFFontInfo& font);
    // Ends a claim on `id` without a font: a waiting thread then makes it itself.
    void release(QPDFObjGen id);

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<QPDFObjGen, qm::PDFFontInfo::Shared> fonts_;
    // The fonts a thread is making.
    std::set<QPDFObjGen> making_;
};
