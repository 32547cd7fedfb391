/*
 * Builds the document errors shown in alerts: the two fixed failures look up their localized
 * message and pass it with their code through errorWithMessage, which fills in the domain and the
 * code line.
 */
#include "application/document/error_factory.h"

#include "application/shell/strings_table.h"

DocumentError ErrorFactory::errorWithMessage(const QString& message, long long code) {
    DocumentError error;
    error.domain = QString::fromLatin1(QMDPFErrorDomain);
    error.code = code;
    error.failureReason = message;
    // Code 65, say, replaces the text's lowest-numbered marker, such as %1.
    error.recoverySuggestion = qm::localizedString(QStringLiteral("error_code")).arg(code);
    return error;
}

DocumentError ErrorFactory::errorOfInvalidPDFConfiguration() {
    return errorWithMessage(
        qm::localizedString(QStringLiteral("open_not_supported_password-protected_error")),
        kPasswordProtectedCode);
}

DocumentError ErrorFactory::errorOfInvalidFormat() {
    return errorWithMessage(qm::localizedString(QStringLiteral("open_not_supported_error")),
                            kInvalidFormatCode);
}
