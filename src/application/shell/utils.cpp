/*
 * Answers true without asking the system anything.
 */
#include "application/shell/utils.h"

bool Utils::isVersionSafe() {
    return true;
}
