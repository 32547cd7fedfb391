#pragma once

class QApplication;

namespace qm::test {

// The one QApplication of a test program, made on first use (offscreen platform).
QApplication& ensureApplication();

}  // namespace qm::test
