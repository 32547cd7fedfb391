/*
 * Checks how PDFMeta reads a document's Info dictionary, whose values come out as text or dates,
 * or as std::nullopt when there is nothing usable. The date parser is tested first on plain
 * strings, since it is static and needs no document. The later tests write small PDFs in memory,
 * open them and read the values through a PDFMeta, which covers the decoding of the strings as
 * well.
 */
#include "application/inspector/pdf_meta.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "platform/pdf_document.h"
#include "support/pdf_builder.h"
#include "support/raw_pdf_writer.h"

namespace {

using namespace std::chrono;

// Keeps only the document of the result and hands over its ownership. The tests check it for null
// before they use it.
std::unique_ptr<qm::PdfDocument> openPdf(const std::string& bytes) {
    return qm::PdfDocument::open(qm::test::memoryProvider(bytes)).document;
}

// A one-page document whose trailer's /Info is object 9 holding `info`, or no /Info when empty.
std::string documentWithInfo(const std::string& info) {
    std::map<int, std::string> o;
    o[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    o[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    o[3] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>";
    if (!info.empty()) {
        // Written as given, so a test can also put something here that is no dictionary.
        o[9] = info;
    }
    return qm::test::writeRawPdf(o, info.empty() ? "/Root 1 0 R" : "/Root 1 0 R /Info 9 0 R");
}

TEST(PDFMetaTest, DatesReadInThePdfFormAtTheirOffset) {
    // The first two cases name this moment from either side: 16:15:28 plus five hours, and
    // 06:15:28 of the next day minus nine.
    const sys_seconds utc = sys_days{2021y / February / 7} + 21h + 15min + 28s;
    struct Case {
        const char* text;
        std::optional<sys_seconds> expected;
    };
    // Fields after the year come in whole pairs of digits, so "D:20213" fails for its single 3.
    // The values must exist in the calendar: February 29 is a day in 2024 and not in 2021. An hour
    // of 24, a second of 60, an offset of 24 hours or of 60 minutes are refused, and so is
    // anything left over at the end, even a blank.
    const Case cases[] = {
        {"D:20210207161528-05'00'", utc},
        {"D:20210208061528+09'00'", utc},
        {"D:20210207211528Z", utc},
        {"D:20210207211528", utc},
        {"D:20240229000000Z", sys_days{2024y / February / 29}},
        // Without the "D:" that older files leave out.
        {"20210207211528", utc},
        {"20210207161528-05'00'", utc},
        {"2021", sys_days{2021y / January / 1}},
        // Syntax the reader accepts that names no moment.
        {"D:20211307161528Z", std::nullopt},
        {"D:20210229000000Z", std::nullopt},
        {"D:20210231000000Z", std::nullopt},
        {"D:20210207246000Z", std::nullopt},
        {"D:20210207235960Z", std::nullopt},
        {"D:20210200000000Z", std::nullopt},
        {"20210231000000Z", std::nullopt},
        {"D:20210207161528+24'00'", std::nullopt},
        {"D:20210207161528-05'60'", std::nullopt},
        // Not the form at all.
        {"D:202", std::nullopt},
        {"D:20213", std::nullopt},
        {"D:2021020", std::nullopt},
        {"D:20210207161528 ", std::nullopt},
        {"D:20210207161528+05'00'x", std::nullopt},
        {"D:20210207161528X", std::nullopt},
        {"D:D:20210207211528", std::nullopt},
        {"d:20210207211528", std::nullopt},
        {" 20210207211528", std::nullopt},
        {"yesterday", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PDFMeta::dateFromPDFString(c.text), c.expected);
    }
}

TEST(PDFMetaTest, ShortDatesAndLooseOffsetsDefaultTheMissingParts) {
    struct Case {
        const char* text;
        // Not optional, unlike in the test above: every text here has to give a moment.
        sys_seconds expected;
    };
    // The offset is taken away from the time given: 12:00 at +01'30' is 10:30 UT. It may follow a
    // date of any length, so midnight of January 1 at +09'00' falls on December 31 of the year
    // before. A sign without digits counts as no offset.
    const Case cases[] = {
        // Every field after the year may be left out: month and day default to 1, the time
        // of day to midnight, the offset to UT.
        {"D:2004", sys_days{2004y / January / 1}},
        {"D:200403", sys_days{2004y / March / 1}},
        {"D:20040312", sys_days{2004y / March / 12}},
        {"D:2004031215", sys_days{2004y / March / 12} + 15h},
        {"D:200403121534", sys_days{2004y / March / 12} + 15h + 34min},
        {"D:20040312Z", sys_days{2004y / March / 12}},
        // Offsets as writers give them.
        {"D:20040101120000Z00'00'", sys_days{2004y / January / 1} + 12h},
        {"D:20040101120000Z00'00", sys_days{2004y / January / 1} + 12h},
        {"D:20040101120000+01'00", sys_days{2004y / January / 1} + 11h},
        {"D:20040101120000+01'30'", sys_days{2004y / January / 1} + 10h + 30min},
        {"D:20040101120000-0100", sys_days{2004y / January / 1} + 13h},
        {"D:20040101120000+00", sys_days{2004y / January / 1} + 12h},
        {"D:20040101120000-05", sys_days{2004y / January / 1} + 17h},
        {"D:20040101120000+05'", sys_days{2004y / January / 1} + 7h},
        {"D:20040101120000-", sys_days{2004y / January / 1} + 12h},
        {"D:200401011200-0130", sys_days{2004y / January / 1} + 13h + 30min},
        {"D:20040101+09'00'", sys_days{2003y / December / 31} + 15h},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PDFMeta::dateFromPDFString(c.text), c.expected);
    }
}

TEST(PDFMetaTest, InfoValuesAreReadAsTextAndDates) {
    // Title in UTF-16BE with its byte-order mark: "日本 Title".
    const std::string info =
        "<< /Title <FEFF65E5672C0020005400690074006C0065> "
        "/Author (<b>Bold</b> & <a href='x'>link</a>) "
        "/Subject (caf\\351 \\200) "
        "/Creator 42 "
        "/Producer /NotAString "
        "/CreationDate (D:20210207161528-05'00') "
        "/ModDate (D:20211399999999Z) >>";
    // The doubled backslashes above reach the PDF as \351 and \200, its octal escapes for single
    // bytes.
    const auto document = openPdf(documentWithInfo(info));
    ASSERT_NE(document, nullptr);
    // PDFMeta gets a plain pointer, so `document` keeps the ownership and has to live as long as
    // `meta` is used.
    const PDFMeta meta(document.get());
    EXPECT_EQ(meta.title(), QString::fromUtf8("日本 Title"));
    EXPECT_EQ(meta.author(), QStringLiteral("<b>Bold</b> & <a href='x'>link</a>"));
    // PDFDocEncoding: 0xE9 is é, 0x80 the bullet.
    EXPECT_EQ(meta.subject(), QString::fromUtf8("café •"));
    // A number and a name are there in the dictionary but are no strings, so they count as absent
    // and aren't converted to text.
    EXPECT_EQ(meta.creator(), std::nullopt);
    EXPECT_EQ(meta.producer(), std::nullopt);
    EXPECT_EQ(meta.creationDate(), sys_days{2021y / February / 7} + 21h + 15min + 28s);
    // The month is 13, so the string is readable but names no moment.
    EXPECT_EQ(meta.modDate(), std::nullopt);
}

// "D:20260413172101+02'00'" as a text string in UTF-16BE after its byte-order mark.
std::string utf16Date(const std::string& ascii) {
    std::string hex = "<FEFF";
    for (const char c : ascii) {
        // Four hex digits and the terminating null: "D" is 0x44 and becomes "0044". This holds for
        // ASCII only, where no character needs more than one unit.
        char unit[5];
        std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(c));
        hex += unit;
    }
    return hex + ">";
}

TEST(PDFMetaTest, DatesAreReadAsTextStringsInAnyOfTheirEncodings) {
    // 17:21:01 at two hours ahead of UT is 15:21:01 UT.
    const sys_seconds created = sys_days{2026y / April / 13} + 15h + 21min + 1s;
    const sys_seconds modified = sys_days{2026y / April / 14} + 8h;
    struct Case {
        const char* name;
        std::string creationDate;
        std::string modDate;
        std::optional<sys_seconds> expectedCreation;
        std::optional<sys_seconds> expectedMod;
    };
    // Both dates of a document are decoded separately, so the second case can mix UTF-8 with a
    // plain string. April has no 31st, "D:2026" alone means January 1, and a byte-order mark with
    // nothing after it is an empty text and so no date.
    const Case cases[] = {
        {"UTF-16BE", utf16Date("D:20260413172101+02'00'"), utf16Date("20260414080000Z"), created,
         modified},
        // UTF-8 after its byte-order mark, as PDF 2.0 allows.
        {"UTF-8", "<EFBBBF443A32303236303431333137323130312B303227303027>", "(D:20260414080000Z)",
         created, modified},
        {"an impossible day in UTF-16BE", utf16Date("D:20260431000000Z"), utf16Date("D:2026"),
         std::nullopt, sys_days{2026y / January / 1}},
        {"not a date in UTF-16BE", utf16Date("April 13, 2026"), "<FEFF>", std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = openPdf(documentWithInfo("<< /CreationDate " + c.creationDate +
                                                       " /ModDate " + c.modDate + " >>"));
        ASSERT_NE(document, nullptr);
        const PDFMeta meta(document.get());
        EXPECT_EQ(meta.creationDate(), c.expectedCreation);
        EXPECT_EQ(meta.modDate(), c.expectedMod);
    }
}

TEST(PDFMetaTest, WithoutInfoEveryValueIsAbsent) {
    const auto withoutInfo = openPdf(documentWithInfo({}));
    const auto infoNotADictionary = openPdf(documentWithInfo("(just a string)"));
    const auto emptyInfo = openPdf(documentWithInfo("<< >>"));
    // An Info entry that is no dictionary doesn't keep the document from opening.
    ASSERT_TRUE(withoutInfo && infoNotADictionary && emptyInfo);
    // A PDFMeta without a document, made from null or by default, must answer just like one whose
    // document has no Info.
    for (const PDFMeta& meta : {PDFMeta(withoutInfo.get()), PDFMeta(infoNotADictionary.get()),
                                PDFMeta(emptyInfo.get()), PDFMeta(nullptr), PDFMeta()}) {
        // Comparing with nullopt tells an absent value from an empty text, which would fail here.
        EXPECT_EQ(meta.title(), std::nullopt);
        EXPECT_EQ(meta.author(), std::nullopt);
        EXPECT_EQ(meta.subject(), std::nullopt);
        EXPECT_EQ(meta.creator(), std::nullopt);
        EXPECT_EQ(meta.producer(), std::nullopt);
        EXPECT_EQ(meta.creationDate(), std::nullopt);
        EXPECT_EQ(meta.modDate(), std::nullopt);
    }
}

}  // namespace
