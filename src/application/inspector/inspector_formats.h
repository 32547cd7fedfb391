// The texts the inspector shows for a file size, a date, a page size and a PDF version. Each
// takes the locale (an ICU locale name such as "en_US"; empty for the user's) where the text
// depends on it.
#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/geometry.h"

namespace qm {

// The byte count grouped as the locale groups digits, with `unit` after a blank ("1,536 bytes");
// from 1 KB on, the size in KB, MB or GB with one decimal first ("1.5 KB (1,536 bytes)").
QString sizeDescription(std::uint64_t bytes, const QString& unit, const std::string& locale = {});

// The moment in the medium date style and the short time style of the locale, in `timeZone` (an
// ICU zone name such as "UTC"; empty for the user's).
QString dateDescription(std::chrono::sys_seconds moment, const std::string& locale = {},
                        const std::string& timeZone = {});

// "21.00 × 29.70 cm" for a size in points.
QString pageSizeDescription(SizeD points);

// "1.7" for a header version; empty when the text does not start with a major and a minor number.
QString versionDescription(const std::string& version);

}  // namespace qm
