#pragma once

#include <string>
#include <vector>

namespace bass_test {

// The names of this process's threads that the library started (named "bass-...").
std::vector<std::string> library_threads();

}  // namespace bass_test
