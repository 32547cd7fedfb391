// What the benches that open a document window share: their command line, the off-screen
// platform and the first page's layer.
#pragma once

#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

#include <QtGlobal>

#include "display/image_field_view.h"
#include "display/page_layer.h"

namespace qm::bench {

// An option taking a value, such as "--timeout", and what to do with its value.
using ValueOption = std::pair<const char*, std::function<void(const char* value)>>;

// Hands each option's value to it and returns the last other argument (the PDF), or nullptr.
inline const char* parseArguments(int argc, char** argv,
                                  std::initializer_list<ValueOption> options) {
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        bool taken = false;
        for (const auto& [name, take] : options) {
            if (std::strcmp(argv[i], name) == 0 && i + 1 < argc) {
                take(argv[++i]);
                taken = true;
                break;
            }
        }
        if (!taken) {
            path = argv[i];
        }
    }
    return path;
}

// Draws off screen unless the environment names a platform.
inline void useOffscreenPlatformByDefault() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

// The layer that shows the first page, in either page mode.
inline std::shared_ptr<PageLayer> firstPageLayer(const ImageFieldView& view) {
    if (!view.continuousLayers().empty()) {
        return view.continuousLayers().front();
    }
    return view.firstLayer();
}

}  // namespace qm::bench
