/*
 * Builds small PDF files in memory for tests. Pages are assembled as qpdf objects, optionally
 * altered by a callback, then written to a byte string that can be served through a data provider.
 * The other builders either go through buildPdf or rewrite its kind of output, and fillRect
 * supplies drawing operators for page content.
 */
#include "support/pdf_builder.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <sstream>

namespace qm::test {

namespace {

// A PDF rectangle lists two opposite corners, not an origin and a size.
QPDFObjectHandle rectArray(const RectD& r) {
    return QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
        QPDFObjectHandle::newReal(r.minX(), 3), QPDFObjectHandle::newReal(r.minY(), 3),
        QPDFObjectHandle::newReal(r.maxX(), 3), QPDFObjectHandle::newReal(r.maxY(), 3)});
}

}  // namespace

std::string buildPdf(const std::vector<TestPage>& pages, const std::function<void(QPDF&)>& edit) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper helper(pdf);
    for (const TestPage& page : pages) {
        QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
        dict.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        dict.replaceKey("/MediaBox", rectArray(page.mediaBox));
        if (page.cropBox) {
            dict.replaceKey("/CropBox", rectArray(*page.cropBox));
        }
        if (page.rotate != 0) {
            dict.replaceKey("/Rotate", QPDFObjectHandle::newInteger(page.rotate));
        }
        dict.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
        dict.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, page.content));
        // Passing false appends the page, which keeps the document in the order of the vector.
        helper.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(dict)), false);
    }
    // The callback runs once every page is in place and before writing, so it can reach pages by
    // index. An empty function is skipped.
    if (edit) {
        edit(pdf);
    }
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    // A fixed document ID keeps the output from varying between runs.
    writer.setStaticID(true);
    writer.write();
    const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    // The size is passed explicitly because PDF bytes may contain zeros; the string copies them
    // before the buffer goes away.
    return {reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize()};
}

std::string buildBlankPdf(int count) {
    return buildPdf(std::vector<TestPage>(static_cast<std::size_t>(count)));
}

std::string withObjectStreams(const std::string& bytes) {
    QPDF pdf;
    // qpdf reads from this memory without copying it, so bytes must outlive pdf.
    pdf.processMemoryFile("object streams", bytes.data(), bytes.size());
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.setStaticID(true);
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.write();
    const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    return {reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize()};
}

std::shared_ptr<DataProvider> memoryProvider(const std::string& bytes) {
    return std::make_shared<MemoryDataProvider>(bytes);
}

std::string buildPdfWithNotes(const std::vector<TestPage>& pages, int count) {
    // All notes go on the first page, so an empty page list makes at(0) throw. The remainders keep
    // the positions bounded: note 600 gets [100 600 110 610].
    return buildPdf(pages, [count](QPDF& pdf) {
        QPDFObjectHandle annots = QPDFObjectHandle::newArray();
        for (int i = 0; i < count; ++i) {
            annots.appendItem(pdf.makeIndirectObject(QPDFObjectHandle::parse(
                "<< /Type /Annot /Subtype /Text /Rect [" + std::to_string(i % 500) + " " +
                std::to_string(i % 700) + " " + std::to_string(i % 500 + 10) + " " +
                std::to_string(i % 700 + 10) + "] /Contents (note) >>")));
        }
        QPDFObjectHandle page = pdf.getAllPages().at(0);
        page.replaceKey("/Annots", annots);
    });
}

std::string fillRect(const RectD& r, double red, double green, double blue) {
    std::ostringstream out;
    // The classic locale guarantees a decimal point and no digit grouping, which PDF number syntax
    // requires. Red over {10, 20, 30, 40} becomes "1 0 0 rg 10 20 30 40 re f".
    out.imbue(std::locale::classic());
    out << red << ' ' << green << ' ' << blue << " rg " << r.minX() << ' ' << r.minY() << ' '
        << r.width() << ' ' << r.height() << " re f\n";
    return out.str();
}

}  // namespace qm::test
