// The page a result and its elements belong to.
#pragma once

#include <cstdint>
#include <memory>

class PDFPageInfo {
  public:
    PDFPageInfo() = default;
    explicit PDFPageInfo(std::uint64_t number) : number_(number) {}

    // 1-based page number.
    std::uint64_t number() const { return number_; }
    void setNumber(std::uint64_t number) { number_ = number; }

  private:
    std::uint64_t number_ = 0;
};

using PDFPageInfoRef = std::shared_ptr<const PDFPageInfo>;
