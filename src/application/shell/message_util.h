// Messages for alerts that end with a localised error-code line.
#pragma once

#include <QString>

class MessageUtil {
  public:
    // `message`, a new line and the error-code line: "error_code" with `code` when `info` is 0,
    // otherwise "error_code_info" (or "error_code_info_hex", info in hexadecimal) with both.
    static QString errorMsg(const QString& message, int code, int info, bool isHex);
    // errorMsg() for the localised text of `key` (the key itself when it has no text).
    static QString errorMsgFromKey(const QString& key, int code, int info, bool isHex);
};
