#include "application/printing/print_output_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <string_view>

#include "platform/file_descriptor.h"

namespace {

constexpr int kNameAttempts = 100;
// Characters of the chosen name kept in the new file's name, which must stay a valid name.
constexpr int kNameCharacters = 40;

// True when the file ends, trailing white space aside, with the marker that ends every PDF: the
// writer got to its last bytes and they are on disk.
bool endsAsAPdf(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return false;
    }
    std::array<char, 64> tail{};
    const off_t from = std::max<off_t>(0, status.st_size - static_cast<off_t>(tail.size()));
    const auto length = static_cast<std::size_t>(status.st_size - from);
    if (::pread(fd, tail.data(), length, from) != static_cast<ssize_t>(length)) {
        return false;
    }
    std::string_view text(tail.data(), length);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) {
        text.remove_suffix(1);
    }
    return text.ends_with("%%EOF");
}

}  // namespace

PrintOutputFile::PrintOutputFile(const QString& chosen) : chosen_(chosen) {
    const QFileInfo chosenInfo(chosen);
    // A link keeps linking: the file it names is the one replaced.
    const QString resolved = chosenInfo.canonicalFilePath();
    const QFileInfo target(resolved.isEmpty() ? chosenInfo.absoluteFilePath() : resolved);
    targetName_ = QFile::encodeName(target.absoluteFilePath()).toStdString();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString candidate =
            QStringLiteral("%1/.%2.%3.part")
                .arg(target.absolutePath(), target.fileName().left(kNameCharacters),
                     QString::number(QRandomGenerator::global()->generate64(), 36));
        const std::string name = QFile::encodeName(candidate).toStdString();
        // Made as any new file is, so that it gets the permissions the folder's files get.
        const qm::FileDescriptor made(
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (made.valid()) {
            writing_ = candidate;
            writingName_ = name;
            return;
        }
        if (errno != EEXIST) {
            return;
        }
    }
}

PrintOutputFile::~PrintOutputFile() {
    if (made() && !committed_) {
        ::unlink(writingName_.c_str());
    }
}

bool PrintOutputFile::commit() {
    if (committed_ || !made()) {
        return committed_;
    }
    const qm::FileDescriptor file(::open(writingName_.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid() || !endsAsAPdf(file.get()) || ::fsync(file.get()) != 0) {
        return false;
    }
    struct stat earlier {};
    if (::stat(targetName_.c_str(), &earlier) == 0) {
        if (!S_ISREG(earlier.st_mode) || ::fchmod(file.get(), earlier.st_mode & 0777) != 0) {
            return false;
        }
    }
    if (::rename(writingName_.c_str(), targetName_.c_str()) != 0) {
        return false;
    }
    committed_ = true;
    // The new name is on disk once its folder is.
    const std::string folder = QFile::encodeName(QFileInfo(writing_).absolutePath()).toStdString();
    const qm::FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.valid()) {
        ::fsync(directory.get());
    }
    return true;
}
