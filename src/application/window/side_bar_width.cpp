/*
 * Keeps one width for the whole process in a function-local static, without any locking.
 */
#include "application/window/side_bar_width.h"

namespace qm {

namespace {

double& storedWidth() {
    static double width = 0;
    return width;
}

}  // namespace

double lastSideBarWidth() {
    return storedWidth();
}

void setLastSideBarWidth(double width) {
    storedWidth() = width;
}

}  // namespace qm
