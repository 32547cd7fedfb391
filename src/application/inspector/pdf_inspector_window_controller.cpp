/*
 * Keeps the document facts apart from the labels that show them, so they can be set before any
 * window exists. Setters store a value and pass its text to setText(), which does nothing while
 * the labels are missing. The first call of window() builds the panel and its labels in
 * loadWindow(), then windowDidLoad() writes the stored values into them. Closing hides the panel
 * without destroying it, so later setters keep updating it and showWindow() brings the same one
 * back. Opening and closing are posted on the notification centre.
 */
#include "application/inspector/pdf_inspector_window_controller.h"

#include <QFile>
#include <QFormLayout>

#include <memory>
#include <utility>

#include "application/inspector/inspector_formats.h"
#include "application/parent_owned.h"
#include "application/shell/strings_table.h"

namespace {

using Field = PDFInspectorWindowController::Field;

struct Row {
    Field field;
    const char* captionKey;
    const char* objectName;
};

// The order here is the order on screen; labels are found by field, so rows can be moved freely.
// Each Field needs its own row: a missing one would leave a zeroed entry, which reads as fileName
// and would replace that label.
constexpr std::array<Row, PDFInspectorWindowController::kFieldCount> kRows{{
    {Field::fileName, "inspector_file_name", "fileNameLabel"},
    {Field::fileType, "inspector_file_type", "fileTypeLabel"},
    {Field::fileSize, "inspector_file_size", "fileSizeLabel"},
    {Field::pdfVersion, "inspector_pdf_version", "pdfVersionLabel"},
    {Field::pageNum, "inspector_page_count", "pageNumLabel"},
    {Field::pageSize, "inspector_page_size", "pageSizeLabel"},
    {Field::title, "inspector_info_title", "titleLabel"},
    {Field::author, "inspector_author", "authorLabel"},
    {Field::subject, "inspector_subject", "subjectLabel"},
    {Field::creator, "inspector_creator", "creatorLabel"},
    {Field::producer, "inspector_producer", "producerLabel"},
    {Field::creationDate, "inspector_creation_date", "creationDateLabel"},
    {Field::modDate, "inspector_mod_date", "modDateLabel"},
}};

// An absent value becomes an empty text, which also clears what an earlier document left in the
// label.
QString textOf(const std::optional<QString>& value) {
    return value.value_or(QString());
}

QString textOf(const std::optional<PDFMeta::Date>& value) {
    return value ? qm::dateDescription(*value) : QString();
}

}  // namespace

PDFInspectorWindowController& PDFInspectorWindowController::instance() {
    // Made once and never destroyed: the window must not outlive the application object, which
    // goes before static objects do. The pointer stays reachable for the leak checker.
    static PDFInspectorWindowController* const shared =
        std::make_unique<PDFInspectorWindowController>().release();
    return *shared;
}

bool PDFInspectorWindowController::visible() {
    // A panel never made was never shown.
    PDFInspectorWindowController& inspector = instance();
    // The loaded test comes first because window() would otherwise build the panel just to answer
    // the question.
    return inspector.isWindowLoaded() && inspector.window().isVisible();
}

PDFInspectorWindowController::PDFInspectorWindowController(qm::NotificationCenter* center)
    : center_(center) {}

PDFInspectorWindowController::~PDFInspectorWindowController() = default;

qm::NotificationCenter& PDFInspectorWindowController::center() const {
    return center_ ? *center_ : qm::NotificationCenter::defaultCenter();
}

void PDFInspectorWindowController::setWindowKeysInstaller(std::function<void(QWidget&)> installer) {
    windowKeysInstaller_ = std::move(installer);
    // Without a window the installer just waits for loadWindow(). With one it runs at once, so a
    // second call would install on the same window again.
    if (window_ && windowKeysInstaller_) {
        windowKeysInstaller_(*window_);
    }
}

QWidget& PDFInspectorWindowController::window() {
    if (!window_) {
        // The order matters: windowDidLoad() writes into labels that loadWindow() creates, and
        // both rely on window_ being set.
        loadWindow();
        windowDidLoad();
    }
    return *window_;
}

QLabel& PDFInspectorWindowController::label(Field field) {
    // Called for its side effect: before loading, the entries of labels_ are null and must not be
    // dereferenced.
    window();
    return *labels_.at(static_cast<std::size_t>(field));
}

void PDFInspectorWindowController::loadWindow() {
    // The panel keeps this pointer for its callback, which holds because the controller owns the
    // panel and can be neither copied nor moved.
    window_ = std::make_unique<qm::InspectorPanel>([this] { windowWillClose(); });
    window_->setObjectName(QStringLiteral("PDFInspectorWindow"));
    window_->setWindowTitle(qm::localizedString(QStringLiteral("inspector_title")));
    window_->setMinimumWidth(360);
    auto* const form = qm::makeParentOwned<QFormLayout>(window_.get());
    form->setLabelAlignment(Qt::AlignRight);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    for (const Row& row : kRows) {
        auto* const value = qm::makeParentOwned<QLabel>(window_.get());
        value->setObjectName(QString::fromLatin1(row.objectName));
        // Texts come from the file: never read as markup.
        value->setTextFormat(Qt::PlainText);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Long values wrap onto further lines instead of forcing the window wider.
        value->setWordWrap(true);
        form->addRow(qm::localizedString(QString::fromLatin1(row.captionKey)), value);
        // From here on setText() reaches this field.
        labels_.at(static_cast<std::size_t>(row.field)) = value;
    }
    if (windowKeysInstaller_) {
        windowKeysInstaller_(*window_);
    }
}

void PDFInspectorWindowController::windowDidLoad() {
    writeMeta();
    writeOriginalFile();
    // Passing the stored values back through their setters changes nothing but the labels.
    // setPdfVersion() takes its argument by value, so the member is copied before it is moved back
    // into itself.
    setPageNum(_pageNum);
    setPdfVersion(_pdfVersion);
    setPageSize(_pageSize);
    // Comes last because the fitting size depends on the texts just written.
    window_->adjustSize();
}

void PDFInspectorWindowController::showWindow() {
    QWidget& shown = window();
    shown.show();
    shown.raise();
    center().post(kPDFInspectorWindowDidOpen, this);
}

void PDFInspectorWindowController::close() {
    if (window_) {
        // The notification comes from the panel's close event, so the window's own close button
        // posts it too. Closing a panel that is already hidden posts nothing.
        window_->close();
    }
}

void PDFInspectorWindowController::windowWillClose() {
    // Runs inside the close event, when the panel still counts as visible.
    center().post(kPDFInspectorWindowDidClose, this);
}

void PDFInspectorWindowController::setText(Field field, const QString& text) {
    // Null until loadWindow() has made the label; the setters have stored the value by then, so no
    // text is lost.
    if (QLabel* const value = labels_.at(static_cast<std::size_t>(field))) {
        value->setText(text);
    }
}

void PDFInspectorWindowController::setPdfMeta(PDFMeta meta) {
    _pdfMeta = std::move(meta);
    writeMeta();
}

void PDFInspectorWindowController::writeMeta() {
    setText(Field::title, textOf(_pdfMeta.title()));
    setText(Field::author, textOf(_pdfMeta.author()));
    setText(Field::subject, textOf(_pdfMeta.subject()));
    setText(Field::creator, textOf(_pdfMeta.creator()));
    setText(Field::producer, textOf(_pdfMeta.producer()));
    setText(Field::creationDate, textOf(_pdfMeta.creationDate()));
    setText(Field::modDate, textOf(_pdfMeta.modDate()));
}

void PDFInspectorWindowController::setPageNum(std::uint64_t count) {
    _pageNum = count;
    setText(Field::pageNum, QString::number(count));
}

void PDFInspectorWindowController::setPdfVersion(QString version) {
    _pdfVersion = std::move(version);
    setText(Field::pdfVersion, _pdfVersion);
}

void PDFInspectorWindowController::setPageSize(qm::SizeD size) {
    _pageSize = size;
    setText(Field::pageSize, qm::pageSizeDescription(size));
}

void PDFInspectorWindowController::setOriginalFile(std::optional<OriginalFile> file) {
    _originalFile = std::move(file);
    writeOriginalFile();
}

void PDFInspectorWindowController::writeOriginalFile() {
    // Without a file all three labels are cleared, so nothing of the previous document stays.
    if (!_originalFile) {
        setText(Field::fileName, {});
        setText(Field::fileType, {});
        setText(Field::fileSize, {});
        return;
    }
    // The name is held as bytes in the file system's encoding, which decodeName() turns into text.
    setText(Field::fileName, QFile::decodeName(QByteArray::fromStdString(_originalFile->name())));
    setText(Field::fileType, _originalFile->fileTypeDescription());
    setText(Field::fileSize, sizeDescription(_originalFile->byteSize()));
}

QString PDFInspectorWindowController::sizeDescription(std::uint64_t bytes) {
    // The qualifier is needed: inside the class the plain name finds this one-argument member.
    return qm::sizeDescription(bytes, qm::localizedString(QStringLiteral("byte_size_unit")));
}
