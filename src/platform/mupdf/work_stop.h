// The stop of the reading or drawing of a page under way: its cookie. Once the cookie is aborted,
// every read of the document is refused, so that the work stops at its next read wherever it is
// (a long array, an image, a font) and nothing half read is kept. Failing allocations would stop
// it too, but MuPDF answers them by emptying its caches of fonts and images, which the next
// drawing needs: only a work that has read nothing for a while since its stop (MuPDF making
// appearances for thousands of annotations as it loads a page) is refused memory. Reads are let
// through where MuPDF cannot take a refusal cleanly.
#pragma once

extern "C" {
#include <mupdf/fitz.h>
}

#include <atomic>
#include <chrono>
#include <optional>

namespace qm::mupdf {

class WorkStop {
  public:
    // How long a stopped work that reads nothing may go on allocating.
    static constexpr std::chrono::milliseconds kGrace{50};

    // The work's cookie from now on, or none.
    void follow(fz_cookie* cookie);
    // Whether a stop refuses reads (it does unless told otherwise); the work's thread only.
    void refuseReads(bool refuse) { refuseReads_ = refuse; }

    // From the work's thread, the only one that calls MuPDF.
    bool refusesRead();
    bool refusesMemory();

  private:
    bool stopped() const;

    std::atomic<fz_cookie*> cookie_{nullptr};
    // The work's thread only: when the stop was first seen by an allocation, and whether a read
    // was refused since.
    std::optional<std::chrono::steady_clock::time_point> seen_;
    bool readRefused_ = false;
    bool refuseReads_ = true;
};

}  // namespace qm::mupdf
