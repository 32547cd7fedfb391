// Points the program's default settings at an empty file in a temporary directory for as long
// as the object lives.
#pragma once

#include <QCoreApplication>
#include <QSettings>

#include "temp_directory.h"

namespace qm::test {

class IsolatedSettings {
  public:
    IsolatedSettings() {
        QCoreApplication::setOrganizationName(QStringLiteral("QuillmarkTests"));
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           QString::fromStdString(directory_.path().string()));
        QSettings().clear();
    }
    ~IsolatedSettings() { QSettings().clear(); }
    IsolatedSettings(const IsolatedSettings&) = delete;
    IsolatedSettings& operator=(const IsolatedSettings&) = delete;

  private:
    TempDirectory directory_;
};

}  // namespace qm::test
