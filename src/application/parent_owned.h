// Makes a Qt object that its Qt parent (given among the arguments, or set when a layout takes
// it) owns and destroys.
#pragma once

#include <memory>
#include <utility>

namespace qm {

template <typename T, typename... Args>
T* makeParentOwned(Args&&... args) {
    return std::make_unique<T>(std::forward<Args>(args)...).release();
}

}  // namespace qm
