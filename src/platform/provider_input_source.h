// qpdf input over a DataProvider. Each QPDF object gets its own source; the provider is shared.
#pragma once

#include <qpdf/InputSource.hh>

#include <memory>
#include <string>
#include <vector>

#include "platform/data_provider.h"

namespace qm {

class ProviderInputSource final : public InputSource {
  public:
    ProviderInputSource(std::shared_ptr<const DataProvider> provider, std::string name);

    qpdf_offset_t findAndSkipNextEOL() override;
    std::string const& getName() const override { return name_; }
    qpdf_offset_t tell() override { return position_; }
    void seek(qpdf_offset_t offset, int whence) override;
    void rewind() override { position_ = 0; }
    size_t read(char* buffer, size_t length) override;
    void unreadCh(char ch) override;

  private:
    // Makes the cached block cover `offset` if it lies inside the data; false past the end.
    bool fill(qpdf_offset_t offset);

    std::shared_ptr<const DataProvider> provider_;
    std::string name_;
    qpdf_offset_t size_;
    qpdf_offset_t position_ = 0;
    std::vector<char> block_;
    qpdf_offset_t blockStart_ = 0;
    qpdf_offset_t blockLength_ = 0;
};

}  // namespace qm
