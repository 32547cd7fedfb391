// The user interface's images by name ("empty", "SB_thumbnail", "TB_move_On"): SVG files in the
// resources' "images" folder, drawn at the size and pixel ratio asked for. Main thread only.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

class QSvgRenderer;

namespace qm {

class ImageLoader {
  public:
    // The program's images, kept for the life of the process.
    static ImageLoader& shared();

    explicit ImageLoader(std::filesystem::path directory);
    ~ImageLoader();
    ImageLoader(const ImageLoader&) = delete;
    ImageLoader& operator=(const ImageLoader&) = delete;

    // Whether an image of that name exists. Names are letters, digits and "_" only.
    bool contains(std::string_view name);
    // The image's own size in points; empty when there is no such image.
    QSize naturalSize(std::string_view name);
    // The image stretched to `size` points with `devicePixelRatio` pixels per point; null when
    // there is no such image or the size is empty. Drawings are kept for the next request.
    QPixmap pixmap(std::string_view name, QSize size, qreal devicePixelRatio);
    // The image at its own size for 1× and 2× screens, with the "_On" image, when there is one,
    // as the icon's On state. Null when there is no such image.
    QIcon icon(std::string_view name);
    // Reads every image of the folder and draws it at its own size for 1× and 2× screens, as
    // icon() and the side bar ask for them, so that a window made later finds them drawn.
    void drawAhead();

  private:
    QSvgRenderer* renderer(std::string_view name);

    const std::filesystem::path directory_;
    // Null entries remember names without a usable file.
    std::map<std::string, std::unique_ptr<QSvgRenderer>, std::less<>> renderers_;
    std::map<std::tuple<std::string, int, int, qreal>, QPixmap> pixmaps_;
};

}  // namespace qm
