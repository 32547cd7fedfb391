// Shows a PDF file in the page view test window.
//   page_view_window FILE [--continuous] [--two-page] [--cover] [--r2l] [--page INDEX]
//                         [--zoom FACTOR] [--gap POINTS] [--fit]
#include <QApplication>
#include <QStringList>

#include <iostream>
#include <memory>

#include "display/page_view_options.h"
#include "display/page_view_test_window.h"
#include "display/qm_pdf_document_wrapper.h"
#include "platform/data_provider.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::optional<PageViewOptions> options = parsePageViewOptions(QApplication::arguments());
    if (!options) {
        std::cerr << kPageViewUsage << "\n";
        return 2;
    }
    auto provider = qm::FileDataProvider::open(options->file);
    if (!provider) {
        std::cerr << "cannot open " << options->file << "\n";
        return 1;
    }
    auto wrapper = std::make_shared<QMPDFDocumentWrapper>(std::move(provider));
    if (!wrapper->document()) {
        std::cerr << "not a PDF file\n";
        return 1;
    }
    PageViewTestWindow window(wrapper);
    window.show();
    window.apply(*options);
    return QApplication::exec();
}
