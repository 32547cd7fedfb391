// The benches that open documents end as the viewer does: a document's reader still inside the
// libraries when a bench is done neither crashes it nor is reported by the sanitizers.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <map>
#include <string>

#include "../application/temp_directory.h"
#include "support/raw_pdf_writer.h"

namespace {

// `bytes` as an ASCIIHex-encoded stream's data.
std::string hex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        out += kDigits[value >> 4];
        out += kDigits[value & 15];
    }
    return out + ">";
}

// One page of `words` words and an outline of `count` entries, each entry packed alone into an
// encoded object stream, so that reading the outline decodes a stream for every entry. The
// outline is read from when the page shows, alongside the page's analysis, and takes far longer.
std::string longOutlinePdf(int words, int count) {
    constexpr int kFirst = 10;
    const int last = kFirst + count - 1;
    std::map<int, std::string> plain;
    plain[1] = "<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >>";
    plain[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    plain[3] =
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Contents 6 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>";
    plain[5] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    std::string text = "BT /F1 6 Tf\n";
    for (int i = 0; i < words; ++i) {
        text += "1 0 0 1 " + std::to_string(i % 100 * 6) + " " + std::to_string(i / 100 % 100 * 8) +
                " Tm (w" + std::to_string(i) + ") Tj\n";
    }
    plain[6] = qm::test::pdfStream("", text + "ET");
    plain[4] = "<< /Type /Outlines /First " + std::to_string(kFirst) + " 0 R /Last " +
               std::to_string(last) + " 0 R /Count " + std::to_string(count) + " >>";
    // Entry `item` lives in object stream `item + count`.
    for (int item = kFirst; item <= last; ++item) {
        std::string entry = "<< /Title (Entry " + std::to_string(item) + ") /Parent 4 0 R";
        if (item > kFirst) {
            entry += " /Prev " + std::to_string(item - 1) + " 0 R";
        }
        if (item < last) {
            entry += " /Next " + std::to_string(item + 1) + " 0 R";
        }
        entry += " /Dest [3 0 R /XYZ 0 " + std::to_string(item % 800) + " 0] >>";
        const std::string header = std::to_string(item) + " 0 ";
        plain[item + count] =
            qm::test::pdfStream("/Type /ObjStm /N 1 /First " + std::to_string(header.size()) +
                                    " /Filter /ASCIIHexDecode",
                                hex(header + entry));
    }
    const int xref = last + count + 1;
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::map<int, std::size_t> offsets;
    for (const auto& [number, body] : plain) {
        offsets[number] = out.size();
        out += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    }
    // Entries of one type byte, four offset bytes and two index bytes.
    std::string entries;
    const auto entry = [&entries](int type, std::size_t field, int index) {
        entries += static_cast<char>(type);
        for (int shift = 24; shift >= 0; shift -= 8) {
            entries += static_cast<char>((field >> shift) & 0xFF);
        }
        entries += static_cast<char>((index >> 8) & 0xFF);
        entries += static_cast<char>(index & 0xFF);
    };
    for (int number = 0; number < xref; ++number) {
        if (number >= kFirst && number <= last) {
            entry(2, static_cast<std::size_t>(number) + static_cast<std::size_t>(count), 0);
        } else if (const auto at = offsets.find(number); at != offsets.end()) {
            entry(1, at->second, 0);
        } else {
            entry(0, 0, number == 0 ? 0xFFFF : 0);
        }
    }
    entry(1, out.size(), 0);
    const std::size_t xrefOffset = out.size();
    out +=
        std::to_string(xref) + " 0 obj\n" +
        qm::test::pdfStream(
            "/Type /XRef /Size " + std::to_string(xref + 1) + " /W [1 4 2] /Root 1 0 R", entries) +
        "\nendobj\nstartxref\n" + std::to_string(xrefOffset) + "\n%%EOF\n";
    return out;
}

TEST(BenchExitTest, BenchesEndCleanlyWhileTheOutlineIsStillBeingRead) {
    const qm::test::TempDirectory files;
    const QString path =
        QString::fromStdString(files.write("outline.pdf", longOutlinePdf(5000, 20000)));
    struct Case {
        const char* program;
        QStringList arguments;
        const char* lastLineStart;
    };
    const Case cases[] = {
        {QM_OPEN_BENCH, {path}, "first_page_ms="},
        {QM_CLOSE_BENCH, {path, QStringLiteral("--rounds"), QStringLiteral("1")}, "round=1 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        QProcess bench;
        bench.start(QString::fromLatin1(c.program), c.arguments);
        ASSERT_TRUE(bench.waitForFinished(60000)) << "still running";
        const QByteArray errors = bench.readAllStandardError();
        EXPECT_EQ(bench.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(bench.exitCode(), 0) << errors.toStdString();
        EXPECT_FALSE(errors.contains("Sanitizer")) << errors.toStdString();
        const QList<QByteArray> lines = bench.readAllStandardOutput().trimmed().split('\n');
        EXPECT_TRUE(lines.back().startsWith(c.lastLineStart)) << lines.back().toStdString();
    }
}

}  // namespace
