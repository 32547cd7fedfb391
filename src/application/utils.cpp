/*
 * Answers the version query with true in every case.
 */
#include "application/utils.h"

bool Utils::isVersionSafe() {
    return true;
}
