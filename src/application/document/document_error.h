// A failure to open a document: a code in the viewer's error domain and the two texts an alert
// shows.
#pragma once

#include <QString>

inline constexpr char QMDPFErrorDomain[] = "org.quillmark.QMDPF.error";

struct DocumentError {
    QString domain;
    long long code = 0;
    QString failureReason;       // the message
    QString recoverySuggestion;  // the error-code line
};
