#pragma once

#include <functional>

#include "bass/engine.h"

namespace bass {

// Runs `look` on the initialised engine under the library's lock; false when there is none.
bool look_at_engine(const std::function<void(const Engine&)>& look);

}  // namespace bass
