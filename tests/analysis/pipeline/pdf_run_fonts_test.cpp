#include "analysis/pipeline/pdf_run_fonts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

qm::PDFValue simpleFont(const char* name) {
    return qm::PDFDictionary{{"Type", "Font"},
                             {"Subtype", "TrueType"},
                             {"BaseFont", name},
                             {"Encoding", "WinAnsiEncoding"}};
}

// A thread asking for `id` on its own thread: what it got, once it has returned.
struct Asker {
    Asker(PDFRunFonts& fonts, QPDFObjGen id)
        : thread([this, &fonts, id] {
              font = fonts.findOrClaim(id, claimed);
              returned.store(true);
          }) {}

    // Whether it is still waiting a while after it asked.
    bool stillWaits() {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return !returned.load();
    }

    // Whether it has returned within a while.
    bool returnsSoon() {
        for (int i = 0; i < 200 && !returned.load(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return returned.load();
    }

    std::optional<qm::PDFFontInfo::Shared> font;
    bool claimed = false;
    std::atomic<bool> returned{false};
    std::jthread thread;
};

class PDFRunFontsTest : public ::testing::Test {
  protected:
    // Claims `id` on this thread, which then makes it.
    void claim(QPDFObjGen id) {
        bool claimed = false;
        ASSERT_FALSE(fonts.findOrClaim(id, claimed));
        ASSERT_TRUE(claimed);
    }

    PDFRunFonts fonts;
};

TEST_F(PDFRunFontsTest, AFontBeingMadeIsWaitedForAndTakenOnceMade) {
    const QPDFObjGen id(4, 0);
    ASSERT_NO_FATAL_FAILURE(claim(id));

    // Another font is not held up by it.
    bool otherClaimed = false;
    EXPECT_FALSE(fonts.findOrClaim(QPDFObjGen(5, 0), otherClaimed));
    EXPECT_TRUE(otherClaimed);

    Asker asker(fonts, id);
    EXPECT_TRUE(asker.stillWaits()) << "took the font before it was made";

    const qm::PDFFontInfo made(simpleFont("Made"));
    fonts.insert(id, made);
    ASSERT_TRUE(asker.returnsSoon());
    EXPECT_FALSE(asker.claimed);
    ASSERT_TRUE(asker.font);
    EXPECT_EQ(&qm::PDFFontInfo(*asker.font).fontResource(), &made.fontResource());

    // Once made it is found at once, by any thread.
    bool again = true;
    EXPECT_TRUE(fonts.findOrClaim(id, again));
    EXPECT_FALSE(again);
}

TEST_F(PDFRunFontsTest, AFontGivenUpPassesToAThreadWaitingForIt) {
    const QPDFObjGen id(7, 0);
    ASSERT_NO_FATAL_FAILURE(claim(id));

    Asker asker(fonts, id);
    EXPECT_TRUE(asker.stillWaits());
    fonts.release(id);
    ASSERT_TRUE(asker.returnsSoon());
    EXPECT_FALSE(asker.font);
    EXPECT_TRUE(asker.claimed) << "the waiting thread makes the font itself";
}

}  // namespace
