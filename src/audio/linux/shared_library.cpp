#include "audio/shared_library.h"

#include <dlfcn.h>

#include <utility>

#include "audio/linux/library_file.h"
#include "core/failure.h"

namespace vardenkol {

namespace {

[[noreturn]] void FailWith(const std::string& reason) {
  throw Failure("De audiobibliotheek kon niet worden geladen: " + reason);
}

[[noreturn]] void FailWithLoaderReason() {
  const char* reason = ::dlerror();
  FailWith(reason ? reason : "onbekende reden");
}

// Checked before the loader maps it: a file cut short would be mapped past its end.
const std::string& CompleteLibrary(const std::string& path) {
  if (const std::string fault = WhyNoCompleteLibrary(path); !fault.empty()) FailWith(fault);
  return path;
}

}  // namespace

SharedLibrary::SharedLibrary(const std::string& path)
    : handle_(::dlopen(CompleteLibrary(path).c_str(), RTLD_NOW | RTLD_LOCAL)) {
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
