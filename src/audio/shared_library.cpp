/*
 * Keeps one owner for a loaded library when its object is moved, and words the load failure.
 */
#include "audio/shared_library.h"

#include <utility>

#include "core/failure.h"

namespace vardenkol {

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

// The swap hands this object's former library to other, whose destructor unloads it.
SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  std::swap(handle_, other.handle_);
  return *this;
}

void SharedLibrary::fail(const std::string& reason) {
  throw Failure("De audiobibliotheek kon niet worden geladen: " + reason);
}

}  // namespace vardenkol
