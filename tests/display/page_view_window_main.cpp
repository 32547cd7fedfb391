// Shows a PDF file in the page view test window.
//   page_view_window FILE [--continuous] [--two-page] [--cover] [--r2l] [--page N]
//                         [--zoom FACTOR] [--gap POINTS] [--fit]
#include <QApplication>
#include <QStringList>

#include <iostream>
#include <memory>

#include "display/page_view_test_window.h"
#include "display/qm_pdf_document_wrapper.h"
#include "platform/data_provider.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        std::cerr << "usage: page_view_window FILE [--continuous] [--two-page] [--cover] [--r2l]"
                     " [--page N] [--zoom FACTOR] [--gap POINTS] [--fit]\n";
        return 2;
    }
    auto provider = qm::FileDataProvider::open(args.at(1).toStdString());
    if (!provider) {
        std::cerr << "cannot open " << args.at(1).toStdString() << "\n";
        return 1;
    }
    auto wrapper = std::make_shared<QMPDFDocumentWrapper>(std::move(provider));
    if (!wrapper->document()) {
        std::cerr << "not a PDF file\n";
        return 1;
    }
    PageViewTestWindow window(wrapper);
    ImageFieldView& view = window.pageView();
    window.show();
    double zoom = 0;
    for (qsizetype i = 2; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == "--continuous") {
            view.setLayoutMode(ImageFieldLayoutModeContinuous);
        } else if (a == "--two-page") {
            view.setTwoPage(true);
        } else if (a == "--cover") {
            view.setHasCover(true);
        } else if (a == "--r2l") {
            view.setPageDirection(ImageFieldPageDirectionRightToLeft);
        } else if (a == "--fit") {
            view.setFitToWindow(true);
        } else if (a == "--page" && i + 1 < args.size()) {
            view.setCurrentPage(args.at(++i).toLongLong());
        } else if (a == "--gap" && i + 1 < args.size()) {
            view.setGap(args.at(++i).toDouble());
        } else if (a == "--zoom" && i + 1 < args.size()) {
            zoom = args.at(++i).toDouble();
        }
    }
    view.reflect();
    if (zoom > 0) {
        window.scrollView().setMagnification(zoom, {0, 0});
    }
    return QApplication::exec();
}
