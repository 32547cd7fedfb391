// The record of an opened file: its full path, its byte size and the description of its type.
#pragma once

#include <QString>

#include <cstdint>
#include <string>

class OriginalFile {
  public:
    // Reads the byte size once; 0 when the file's attributes cannot be read.
    OriginalFile(std::string fullPath, QString fileTypeDescription);

    const std::string& fullPath() const { return fullPath_; }
    // The text after the last "/"; the whole path when it has none.
    std::string name() const;
    const QString& fileTypeDescription() const { return fileTypeDescription_; }
    std::uint64_t byteSize() const { return byteSize_; }

  private:
    std::string fullPath_;
    QString fileTypeDescription_;
    std::uint64_t byteSize_ = 0;
};
