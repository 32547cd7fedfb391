// What a print job starts from before its dialog: where it goes and on what paper.
#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <memory>
#include <optional>

class QPrinter;

struct PrintSettings {
    // Empty: the printer chosen in the dialog (the default one first); a path: a PDF file.
    QString outputFileName;
    std::optional<QPageSize> pageSize;
    std::optional<QPageLayout::Orientation> orientation;
    // Dots per inch; 0 keeps the printer's.
    int resolution = 0;
};

std::unique_ptr<QPrinter> makePrinter(const PrintSettings& settings);
