// Builders of the viewer's document errors.
#pragma once

#include <QString>

#include "application/document/document_error.h"

class ErrorFactory {
  public:
    static constexpr long long kPasswordProtectedCode = 64;
    static constexpr long long kInvalidFormatCode = 65;

    // An error of QMDPFErrorDomain whose recovery suggestion is the "error_code" line for `code`.
    static DocumentError errorWithMessage(const QString& message, long long code);
    // The file is a PDF locked by a password.
    static DocumentError errorOfInvalidPDFConfiguration();
    // The file cannot be read as a PDF.
    static DocumentError errorOfInvalidFormat();
};
