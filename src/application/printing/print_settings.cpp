/*
 * Builds a high-resolution QPrinter and overrides only what the settings actually give, so an
 * empty, unset or zero value leaves the printer's own default. An output file name also switches
 * the printer to PDF.
 */
#include "application/printing/print_settings.h"

#include <QPrinter>

std::unique_ptr<QPrinter> makePrinter(const PrintSettings& settings) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!settings.outputFileName.isEmpty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(settings.outputFileName);
    }
    if (settings.resolution > 0) {
        printer->setResolution(settings.resolution);
    }
    if (settings.pageSize) {
        printer->setPageSize(*settings.pageSize);
    }
    if (settings.orientation) {
        printer->setPageOrientation(*settings.orientation);
    }
    return printer;
}
