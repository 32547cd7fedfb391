/*
 * Drives document opening against real files in a temporary directory, from a bare read of a path
 * up to the window that shows the first page. Paths go either through a controller, which answers
 * with a document or an error and keeps a list of open documents, or straight into a document
 * object. The fixture supplies isolated settings, the directory and an alert recorder that the
 * tests hand to their controllers. Because page reading can outlast a document or window, release
 * is checked by polling this process's open descriptors and weak pointers to the data provider.
 * The last test checks file names and sizes alone and needs no fixture.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <thread>

#include "application/document/error_factory.h"
#include "application/document/normal_pdf_document.h"
#include "application/document/original_file.h"
#include "application/document/quill_document_controller.h"
#include "application/isolated_settings.h"
#include "application/recording_alert_presenter.h"
#include "application/shell/recent_documents.h"
#include "application/shell/strings_table.h"
#include "application/temp_directory.h"
#include "display/image_field_view.h"
#include "display/page_layer.h"
#include "support/pdf_builder.h"
#include "support/qt_application.h"

namespace {

using qm::test::RecordingAlertPresenter;
using qm::test::TempDirectory;

// `pdf` encrypted with AES-256 under the given passwords.
std::string encrypted(const std::string& pdf, const char* user, const char* owner) {
    // The plain PDF is parsed and written again, since encryption is set on the writer. An empty
    // `user` gives a file that opens without asking for a password, while a non-empty one gives a
    // file that cannot be read without it.
    QPDF in;
    in.processMemoryFile("source", pdf.data(), pdf.size());
    QPDFWriter writer(in);
    // The output target and the encryption must both be set before write(), and the buffer can be
    // fetched only after it.
    writer.setOutputMemory();
    writer.setStaticID(true);
    writer.setR6EncryptionParameters(user, owner, true, true, true, true, true, true, qpdf_r3p_full,
                                     true);
    writer.write();
    const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    // Encrypted output is binary and may hold zero bytes, so the string is built with an explicit
    // length.
    return {reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize()};
}

// Descriptors of this process open on `path`. Other threads (fonts, the analysis) open files of
// their own meanwhile, so only the file at hand is counted.
std::size_t descriptorsOn(const std::string& path) {
    std::error_code error;
    // Links under /proc/self/fd name resolved paths, so the wanted path is resolved as well. The
    // weak form accepts a path whose last part does not exist, which the missing-file case needs.
    const std::filesystem::path wanted = std::filesystem::weakly_canonical(path, error);
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        // A descriptor listed a moment ago may be closed by another thread before its link is
        // read. The error code turns that into a skipped entry instead of an exception. The
        // comparison runs first, so `error` already belongs to this entry when it is tested.
        if (std::filesystem::read_symlink(entry.path(), error) == wanted && !error) {
            ++count;
        }
    }
    return count;
}

// The user the permission test switches to when it runs as root.
constexpr uid_t kNobody = 65534;

// Runs as another effective user until destroyed.
class ScopedUser {
  public:
    // Asking for the user already in effect succeeds without a system call, so an ordinary user
    // can run the test too. Callers must check ok() before relying on the switch.
    explicit ScopedUser(uid_t user) : previous_(::geteuid()) {
        ok_ = user == previous_ || ::seteuid(user) == 0;
    }
    // Switches back only if the switch took place. A destructor has no way to report failure, so
    // the result is merely stored.
    ~ScopedUser() {
        if (ok_ && ::geteuid() != previous_) {
            [[maybe_unused]] const int restored = ::seteuid(previous_);
        }
    }
    // A copy would restore the user a second time, possibly while the original still needs the
    // switch.
    ScopedUser(const ScopedUser&) = delete;
    ScopedUser& operator=(const ScopedUser&) = delete;

    bool ok() const { return ok_; }

  private:
    uid_t previous_;
    bool ok_ = false;
};

// Settings are optional so that SetUp can create them after the application exists; a plain member
// would be constructed before it. Controllers are locals of the tests, so they are gone before the
// alert recorder they were given.
class DocumentOpeningTest : public ::testing::Test {
  protected:
    void SetUp() override {
        qm::test::ensureApplication();
        settings_.emplace();
    }

    std::optional<qm::test::IsolatedSettings> settings_;
    TempDirectory files_;
    RecordingAlertPresenter alerts_;
};

// Runs one path of each kind through a new controller. Code 64 stands for a file that needs a user
// password, and 65 for the other inputs that do not open as a PDF.
TEST_F(DocumentOpeningTest, ProbeAnswersADocumentOrTheErrorCode) {
    const std::string pdf = qm::test::buildBlankPdf(2);
    const std::string fifo = (files_.path() / "pipe.pdf").string();
    // Nothing ever writes to this pipe, so a plain blocking open for reading would hang the test
    // rather than fail it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(files_.path() / "folder.pdf");
    const std::string socket = (files_.path() / "socket.pdf").string();
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socketFd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must be strictly shorter than the field: the zero-filled address then keeps a
    // terminating zero after the copy.
    ASSERT_LT(socket.size(), sizeof address.sun_path);
    std::copy(socket.begin(), socket.end(), address.sun_path);
    // Binding is what creates the socket's entry in the directory. Opening that entry as a file
    // fails, unlike the FIFO, which can be opened.
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    struct Case {
        const char* what;
        std::string path;
        std::optional<long long> code;  // nothing: the document opens
    };
    const std::vector<Case> cases = {
        {"PDF", files_.write("plain.pdf", pdf), std::nullopt},
        {"text file", files_.write("notes.pdf", "just some text\nand more\n"), 65},
        {"empty file", files_.write("empty.pdf", ""), 65},
        {"PDF cut in half", files_.write("half.pdf", pdf.substr(0, pdf.size() / 2)), 65},
        {"PDF without its end", files_.write("end.pdf", pdf.substr(0, pdf.size() - 30)), 65},
        {"user password", files_.write("locked.pdf", encrypted(pdf, "secret", "owner")), 64},
        {"empty user password", files_.write("open.pdf", encrypted(pdf, "", "owner")),
         std::nullopt},
        {"directory", (files_.path() / "folder.pdf").string(), 65},
        {"FIFO", fifo, 65},
        {"missing file", (files_.path() / "gone.pdf").string(), 65},
        {"socket, which no one can open", socket, 65},
        {"endless device", "/dev/zero", 65},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new controller for each case keeps the document counts below at one or zero, whatever
        // earlier cases opened.
        QuillDocumentController controller(alerts_);
        const auto outcome = controller.openDocumentWithContentsOfPath(c.path, false);
        if (!c.code) {
            ASSERT_FALSE(outcome.error);
            ASSERT_NE(outcome.document, nullptr);
            EXPECT_EQ(controller.documents().size(), 1u);
            // The one descriptor the probe opened is kept.
            EXPECT_EQ(descriptorsOn(c.path), 1u);
            ASSERT_NE(outcome.document->pdfDocument(), nullptr);
            EXPECT_EQ(outcome.document->pdfDocument()->pageCount(), 2u);
        } else {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.document, nullptr);
            EXPECT_EQ(outcome.error->code, *c.code);
            EXPECT_EQ(outcome.error->domain, QString::fromLatin1(QMDPFErrorDomain));
            EXPECT_TRUE(controller.documents().empty());
            EXPECT_EQ(descriptorsOn(c.path), 0u);
        }
    }
    // Readers still at work when a document goes are not waited for; they close the
    // descriptor once done.
    for (const Case& c : cases) {
        // Polls for up to ten seconds and runs Qt events meanwhile, so the wait ends as soon as
        // the last reader lets go.
        EXPECT_TRUE(QTest::qWaitFor([&] { return descriptorsOn(c.path) == 0u; }, 10000)) << c.what;
    }
    // Opening by path hands failures back to the caller and shows no alert; the open command
    // tested further down does show them.
    EXPECT_TRUE(alerts_.shown.empty());
    ::close(socketFd);
}

TEST_F(DocumentOpeningTest, UnreadableFileIsNoPdf) {
    const std::string path = files_.write("private.pdf", qm::test::buildBlankPdf(1));
    // The mode is cleared after the content is written, so the file is a valid PDF and permission
    // is the sole reason it cannot be read.
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    // Permissions do not bind the super-user: it reads as an ordinary user meanwhile.
    const ScopedUser reader(::geteuid() == 0 ? kNobody : ::geteuid());
    if (!reader.ok()) {
        GTEST_SKIP() << "cannot read as an ordinary user";
    }
    // `reader` ends with the test body, before the fixture removes its directory, so the clean-up
    // runs as the original user again.
    NormalPDFDocument document;
    const auto error = document.readFromPath(path);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 65);
    EXPECT_EQ(document.pdfDataProvider(), nullptr);
}

TEST_F(DocumentOpeningTest, ErrorsCarryTheirMessageAndCodeLine) {
    struct Case {
        DocumentError error;
        long long code;
        const char* key;
    };
    const std::array<Case, 2> cases = {{
        {ErrorFactory::errorOfInvalidFormat(), 65, "open_not_supported_error"},
        {ErrorFactory::errorOfInvalidPDFConfiguration(), 64,
         "open_not_supported_password-protected_error"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.error.code, c.code);
        EXPECT_EQ(c.error.failureReason, qm::localizedString(QString::fromLatin1(c.key)));
        // Without this, a missing table entry could pass the line above if the lookup answered
        // with the key itself.
        EXPECT_NE(c.error.failureReason, QString::fromLatin1(c.key));  // the table has a text
        QString line = qm::localizedString(QStringLiteral("error_code"));
        line.replace(QStringLiteral("%1"), QString::number(c.code));
        EXPECT_EQ(c.error.recoverySuggestion, line);
        // The comparison above would also hold for a template lacking "%1", as both sides would
        // then miss the number. This checks that, for example, 65 really appears in the text.
        EXPECT_TRUE(c.error.recoverySuggestion.contains(QString::number(c.code)));
    }
}

TEST_F(DocumentOpeningTest, OpenCommandPresentsFailuresAsAlertsAndRemembersSuccesses) {
    const std::string text = files_.write("readme.pdf", "plain text, no PDF");
    const std::string pdf = files_.write("report.pdf", qm::test::buildBlankPdf(1));
    std::optional<std::string> chosen;
    QuillDocumentController controller(alerts_);
    // The chooser captures `chosen` by reference, so assigning to it below decides what the next
    // openDocument() call receives.
    controller.setFileChooser([&chosen] { return chosen; });
    controller.setInitialized(true);

    chosen = text;
    controller.openDocument();
    ASSERT_EQ(alerts_.shown.size(), 1u);
    const DocumentError expected = ErrorFactory::errorOfInvalidFormat();
    EXPECT_EQ(alerts_.shown[0].messageText, expected.failureReason);
    EXPECT_EQ(alerts_.shown[0].informativeText, expected.recoverySuggestion);
    EXPECT_TRUE(alerts_.shown[0].informativeText.contains(QStringLiteral("65")));
    EXPECT_EQ(alerts_.shown[0].buttons, QStringList{qm::defaultStrings().text("OK")});
    EXPECT_TRUE(controller.documents().empty());
    EXPECT_TRUE(qm::RecentDocuments::paths().isEmpty());

    chosen = pdf;
    controller.openDocument();
    // Still one alert, the one from the text file: a successful open adds none.
    EXPECT_EQ(alerts_.shown.size(), 1u);
    ASSERT_EQ(controller.documents().size(), 1u);
    EXPECT_EQ(qm::RecentDocuments::paths(), QStringList{QString::fromStdString(pdf)});
    PDFWindowController* window = controller.documents()[0]->windowController();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->window().windowTitle(), QStringLiteral("report.pdf"));
    EXPECT_EQ(window->window().objectName(), QStringLiteral("PDFWindow"));
    EXPECT_TRUE(window->window().isVisible());

    // A recent entry that no longer opens is presented and dropped.
    std::filesystem::remove(pdf);
    // An open document is found again by its path, so it is closed first and the recent entry has
    // to be opened from disk.
    controller.closeAllDocuments();
    controller.openRecentDocument(pdf);
    EXPECT_EQ(alerts_.shown.size(), 2u);
    EXPECT_TRUE(qm::RecentDocuments::paths().isEmpty());
}

TEST_F(DocumentOpeningTest, OneDocumentPerFile) {
    const std::string pdf = files_.write("same.pdf", qm::test::buildBlankPdf(1));
    std::filesystem::create_directory(files_.path() / "sub");
    // Another spelling of the same file. The "sub" directory must exist for the ".." after it to
    // resolve.
    const std::string other = (files_.path() / "sub" / ".." / "same.pdf").string();
    const std::string link = (files_.path() / "link.pdf").string();
    std::filesystem::create_symlink(pdf, link);

    QuillDocumentController controller(alerts_);
    const auto first = controller.openDocumentWithContentsOfPath(pdf, false);
    ASSERT_NE(first.document, nullptr);
    for (const std::string& path : {pdf, other, link}) {
        SCOPED_TRACE(path);
        // Compares pointers: a second document with equal content would fail here.
        EXPECT_EQ(controller.openDocumentWithContentsOfPath(path, false).document, first.document);
    }
    EXPECT_EQ(controller.documents().size(), 1u);
}

TEST_F(DocumentOpeningTest, ClosingTheWindowReleasesProviderAndDescriptor) {
    const std::string pdf = files_.write("closing.pdf", qm::test::buildBlankPdf(1));
    QuillDocumentController controller(alerts_);
    const auto outcome = controller.openDocumentWithContentsOfPath(pdf, true);
    ASSERT_NE(outcome.document, nullptr);
    // A weak pointer watches the provider without keeping it alive; a shared one held here would
    // make the expiry below impossible.
    const std::weak_ptr<const qm::DataProvider> provider = outcome.document->pdfDataProvider();
    ASSERT_FALSE(provider.expired());
    ASSERT_EQ(outcome.document->windowController()->dataProvider(), provider.lock());
    EXPECT_EQ(descriptorsOn(pdf), 1u);

    outcome.document->windowController()->window().close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(controller.documents().empty());
    // Readers not yet done when the window closed let go once they are.
    EXPECT_TRUE(QTest::qWaitFor([&] { return provider.expired(); }, 10000));
    EXPECT_EQ(descriptorsOn(pdf), 0u);
}

// The first page is read for drawing while the window is made: the window shows that page, and
// a window closed, or a document dropped, before it arrives lets the file go all the same.
TEST_F(DocumentOpeningTest, TheFirstPageReadWhileTheWindowIsMadeIsTheOneShown) {
    using qm::test::fillRect;
    // Page one is red and page two blue, so a single pixel tells which page was drawn.
    const std::string pdf = files_.write(
        "colours.pdf",
        qm::test::buildPdf(
            {qm::test::TestPage{{0, 0, 200, 100}, {}, 0, fillRect({0, 0, 200, 100}, 1, 0, 0)},
             qm::test::TestPage{{0, 0, 200, 100}, {}, 0, fillRect({0, 0, 200, 100}, 0, 0, 1)}}));
    QuillDocumentController controller(alerts_);
    {
        const auto outcome = controller.openDocumentWithContentsOfPath(pdf, true);
        ASSERT_NE(outcome.document, nullptr);
        const ImageFieldView* const view = outcome.document->windowController()->imageFieldView();
        ASSERT_NE(view, nullptr);
        // Takes the first of the continuous layers if there are some, and the single first layer
        // otherwise. It is called anew on each poll because the layer may appear later.
        const auto firstLayer = [view] {
            return view->continuousLayers().empty() ? view->firstLayer()
                                                    : view->continuousLayers().front();
        };
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return firstLayer() && !firstLayer()->contents.isNull(); }, 10000));
        const QImage shown = firstLayer()->contents;
        // The centre lies away from the page edges, and the loose limits leave room for small
        // colour shifts. The blue page would fail both checks.
        const QRgb centre = shown.pixel(shown.width() / 2, shown.height() / 2);
        EXPECT_GT(qRed(centre), 200);
        EXPECT_LT(qBlue(centre), 40);
        outcome.document->windowController()->window().close();
        QCoreApplication::processEvents();
    }
    {
        // Closed at once, before anything could be drawn.
        const auto outcome = controller.openDocumentWithContentsOfPath(pdf, true);
        ASSERT_NE(outcome.document, nullptr);
        const std::weak_ptr<const qm::DataProvider> provider = outcome.document->pdfDataProvider();
        outcome.document->windowController()->window().close();
        QCoreApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor([&] { return provider.expired(); }, 10000));
    }
    {
        // Read but never given a window.
        std::weak_ptr<const qm::DataProvider> provider;
        {
            NormalPDFDocument document;
            // readFromPath answers with an error or nothing, so false means the file was read.
            ASSERT_FALSE(document.readFromPath(pdf));
            provider = document.pdfDataProvider();
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return provider.expired(); }, 10000));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return descriptorsOn(pdf) == 0u; }, 10000));
    EXPECT_TRUE(controller.documents().empty());
}

TEST_F(DocumentOpeningTest, ProviderServesEachReaderItsOwnRange) {
    std::string bytes(256 * 1024, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Multiplying by 7 alone would repeat every 256 bytes. The i / 251 term shifts the
        // pattern: byte 0 is 0, while byte 256 is 1792 + 1, which leaves 1. A read misplaced by
        // 256 bytes therefore shows.
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    }
    // A valid PDF followed by the pattern, so that the probe accepts it.
    const std::string pdf = qm::test::buildBlankPdf(1);
    const std::string content = pdf + bytes;
    const std::string path = files_.write("ranges.pdf", content);
    NormalPDFDocument document;
    ASSERT_FALSE(document.readFromPath(path));
    const auto provider = document.pdfDataProvider();
    ASSERT_EQ(provider->size(), content.size());

    // Past the end: only what remains, then nothing.
    char tail[64] = {};
    EXPECT_EQ(provider->readAt(content.size() - 10, tail, sizeof tail), 10u);
    EXPECT_EQ(std::string(tail, 10), content.substr(content.size() - 10));
    EXPECT_EQ(provider->readAt(content.size(), tail, sizeof tail), 0u);

    // Each bool in an array is its own memory location, so the threads can write their results
    // without a lock. A std::vector<bool> packs bits together and would make these writes a data
    // race.
    std::array<bool, 4> matched{};
    std::vector<std::thread> readers;
    for (std::size_t t = 0; t < matched.size(); ++t) {
        // `t` is captured by value because the loop changes it while earlier threads are running.
        readers.emplace_back([&, t] {
            bool same = true;
            std::vector<char> buffer(4093);
            // Readers start at 0, 1000, 2000 and 3000 and step 12279 bytes, reading 4093 at a
            // time, so their ranges overlap. A file position shared between them would deliver
            // bytes from the wrong place.
            for (std::uint64_t offset = t * 1000; offset < content.size(); offset += 4093 * 3) {
                const std::size_t n = provider->readAt(offset, buffer.data(), buffer.size());
                same = same && std::string(buffer.data(), n) == content.substr(offset, n) &&
                       n == std::min<std::uint64_t>(buffer.size(), content.size() - offset);
            }
            matched[t] = same;
        });
    }
    // Joining comes before `matched` is read, and it leaves the expectations to the main thread.
    for (std::thread& reader : readers) {
        reader.join();
    }
    for (std::size_t t = 0; t < matched.size(); ++t) {
        EXPECT_TRUE(matched[t]) << "reader " << t;
    }
}

TEST(OriginalFileTest, NameAndByteSize) {
    TempDirectory files;
    const std::string path = files.write("budget 2026.pdf", std::string(1234, 'x'));
    struct Case {
        std::string path;
        std::string name;
        std::uint64_t size;
    };
    // The name is what follows the last slash, so "/trailing/" gives an empty one. A path with no
    // file behind it reports size 0 instead of failing.
    const std::vector<Case> cases = {
        {path, "budget 2026.pdf", 1234},
        {"relative.pdf", "relative.pdf", 0},
        {"/no/such/folder/a.pdf", "a.pdf", 0},
        {"/trailing/", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const OriginalFile file(c.path, QStringLiteral("PDF"));
        EXPECT_EQ(file.fullPath(), c.path);
        EXPECT_EQ(file.name(), c.name);
        EXPECT_EQ(file.byteSize(), c.size);
    }
}

}  // namespace
