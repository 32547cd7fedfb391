// The file a print job writes when it prints to a file: a new file beside the chosen one, which
// takes the chosen one's place only once the job has completed. Until then a file already at the
// chosen path keeps its bytes, and a job that ends any other way leaves nothing behind.
#pragma once

#include <QString>

#include <string>

class PrintOutputFile {
  public:
    // Makes the new file in the folder of the file `chosen` (of the file it names, when it is a
    // link); made() is false when it cannot be made there.
    explicit PrintOutputFile(const QString& chosen);
    // Removes the new file unless it has taken the chosen one's place.
    ~PrintOutputFile();
    PrintOutputFile(const PrintOutputFile&) = delete;
    PrintOutputFile& operator=(const PrintOutputFile&) = delete;

    bool made() const { return !writingName_.empty(); }
    // The path as chosen.
    const QString& chosenPath() const { return chosen_; }
    // Where the job writes.
    const QString& writingPath() const { return writing_; }

    // Moves the written file into the chosen place, with the permissions of the file it replaces
    // (a new one keeps those it was made with). False when the file does not end as a whole PDF
    // does (a write failed, the disk was full) or cannot be moved; the chosen place then keeps
    // what it held, and the file goes with this object.
    bool commit();

  private:
    QString chosen_;
    QString writing_;
    // Encoded file names: the file whose place is taken (links followed), the new file.
    std::string targetName_;
    std::string writingName_;
    bool committed_ = false;
};
