// Dotted version numbers ("1.7.0", "1.10"): compared part by part as numbers, missing parts
// counting as 0.
#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace qm {

class SoftwareVersion {
  public:
    // Nothing unless the text is one or more dot-separated parts that each start with a digit
    // (a suffix after the digits, as in "2b1", is ignored).
    static std::optional<SoftwareVersion> parse(const QString& text);

    // Negative, zero or positive as this version is older than, equal to or newer than `other`.
    int compare(const SoftwareVersion& other) const;
    bool isNewerThan(const SoftwareVersion& other) const { return compare(other) > 0; }

  private:
    std::vector<unsigned long long> parts_;
};

}  // namespace qm
