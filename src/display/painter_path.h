// A selection outline as Qt paints it.
#pragma once

#include <QPainterPath>

#include "platform/path.h"

namespace qm {

// One closed subpath per polygon.
QPainterPath toPainterPath(const Path& path);

}  // namespace qm
