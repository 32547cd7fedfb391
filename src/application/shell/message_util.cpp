/*
 * Composes alert texts from a message and a localised line of error numbers; the key-based form
 * looks up its message and then takes the same path.
 */
#include "application/shell/message_util.h"

#include "application/shell/strings_table.h"

QString MessageUtil::errorMsg(const QString& message, int code, int info, bool isHex) {
    QString line;
    if (info == 0) {
        line = qm::localizedString(QStringLiteral("error_code")).arg(code);
    } else if (isHex) {
        // The cast shows a negative info as its bit pattern: with a 32-bit int, -1 becomes
        // "ffffffff" and not "-1".
        line =
            qm::localizedString(QStringLiteral("error_code_info_hex"))
                .arg(QString::number(code), QString::number(static_cast<unsigned int>(info), 16));
    } else {
        line = qm::localizedString(QStringLiteral("error_code_info"))
                   .arg(QString::number(code), QString::number(info));
    }
    return message + '\n' + line;
}

QString MessageUtil::errorMsgFromKey(const QString& key, int code, int info, bool isHex) {
    return errorMsg(qm::localizedString(key), code, info, isHex);
}
