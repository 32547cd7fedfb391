// The inspector: one window for the whole program that shows facts about the active document
// window's document (file name, type and size, PDF version, page count, the current page's size
// and the Info values). Document windows fill it; it announces when it opens and closes.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "application/document/original_file.h"
#include "application/inspector/inspector_panel.h"
#include "application/inspector/pdf_meta.h"
#include "platform/geometry.h"
#include "platform/notification_center.h"

inline constexpr const char* kPDFInspectorWindowDidOpen = "PDFInspectorWindowDidOpen";
inline constexpr const char* kPDFInspectorWindowDidClose = "PDFInspectorWindowDidClose";

class PDFInspectorWindowController {
  public:
    enum class Field : std::size_t {
        fileName,
        fileType,
        fileSize,
        pdfVersion,
        pageNum,
        pageSize,
        title,
        author,
        subject,
        creator,
        producer,
        creationDate,
        modDate,
    };
    static constexpr std::size_t kFieldCount = 13;

    // The program's inspector, made on the first request and kept for the rest of the program;
    // it posts on the default centre. Main thread only.
    static PDFInspectorWindowController& instance();
    // Whether the program's inspector is shown; loads its window first.
    static bool visible();

    // An inspector of its own (for tests); null `center`: the default centre.
    explicit PDFInspectorWindowController(qm::NotificationCenter* center = nullptr);
    ~PDFInspectorWindowController();
    PDFInspectorWindowController(const PDFInspectorWindowController&) = delete;
    PDFInspectorWindowController& operator=(const PDFInspectorWindowController&) = delete;

    // Gives the window, which has no menus, the application's keys: now when it is loaded, else
    // as it loads. Once per inspector.
    void setWindowKeysInstaller(std::function<void(QWidget&)> installer);

    // Loads the window on the first request.
    QWidget& window();
    bool isWindowLoaded() const { return window_ != nullptr; }
    // Shows and raises the window, leaving the keyboard where it is, then posts
    // "PDFInspectorWindowDidOpen".
    void showWindow();
    // Closes the window, which posts "PDFInspectorWindowDidClose".
    void close();

    // Each setter stores its value and, once the window is loaded, writes its fields.
    const PDFMeta& pdfMeta() const { return _pdfMeta; }
    void setPdfMeta(PDFMeta meta);
    std::uint64_t pageNum() const { return _pageNum; }
    void setPageNum(std::uint64_t count);
    // Empty when the document gives none.
    const QString& pdfVersion() const { return _pdfVersion; }
    void setPdfVersion(QString version);
    // Points.
    qm::SizeD pageSize() const { return _pageSize; }
    void setPageSize(qm::SizeD size);
    const std::optional<OriginalFile>& originalFile() const { return _originalFile; }
    void setOriginalFile(std::optional<OriginalFile> file);

    // The file-size text in the user's locale with the unit of the strings table.
    static QString sizeDescription(std::uint64_t bytes);

    // The value field; loads the window.
    QLabel& label(Field field);

  private:
    void loadWindow();
    void windowDidLoad();
    void windowWillClose();
    void setText(Field field, const QString& text);
    void writeMeta();
    void writeOriginalFile();
    qm::NotificationCenter& center() const;

    qm::NotificationCenter* const center_;
    std::function<void(QWidget&)> windowKeysInstaller_;
    std::unique_ptr<qm::InspectorPanel> window_;
    std::array<QLabel*, kFieldCount> labels_{};  // owned by the window

    PDFMeta _pdfMeta;
    std::uint64_t _pageNum = 0;
    QString _pdfVersion;
    qm::SizeD _pageSize;
    std::optional<OriginalFile> _originalFile;
};
