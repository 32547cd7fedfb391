#pragma once

namespace qm {

// Device pixels per point of the primary screen; 1 without a GUI application.
double mainScreenBackingScaleFactor();

}  // namespace qm
