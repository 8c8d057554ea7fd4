#include "audio/shared_library.h"

#include <dlfcn.h>

#include <utility>

#include "core/failure.h"

namespace vardenkol {

namespace {

[[noreturn]] void FailWithLoaderReason() {
  const char* reason = ::dlerror();
  throw Failure(std::string("De audiobibliotheek kon niet worden geladen: ") +
                (reason ? reason : "onbekende reden"));
}

}  // namespace

SharedLibrary::SharedLibrary(const std::string& path)
    : handle_(::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
  if (!handle_) FailWithLoaderReason();
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  std::swap(handle_, other.handle_);
  return *this;
}

SharedLibrary::~SharedLibrary() {
  if (handle_) ::dlclose(handle_);
}

void* SharedLibrary::symbol(const char* name) const {
  ::dlerror();
  void* address = ::dlsym(handle_, name);
  if (!address) FailWithLoaderReason();
  return address;
}

}  // namespace vardenkol
