#include "audio/shared_library.h"

#include <dlfcn.h>

#include "audio/linux/library_file.h"

namespace vardenkol {

namespace {

std::string LoaderReason() {
  const char* reason = ::dlerror();
  return reason ? reason : "onbekende reden";
}

}  // namespace

// Checked before the loader maps it: a file cut short would be mapped past its end.
SharedLibrary::SharedLibrary(const std::string& path) : handle_(nullptr) {
  if (const std::string fault = WhyNoCompleteLibrary(path); !fault.empty()) fail(fault);
  handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) fail(LoaderReason());
}

SharedLibrary::~SharedLibrary() {
  if (handle_) ::dlclose(handle_);
}

void* SharedLibrary::symbol(const char* name) const {
  ::dlerror();
  void* address = ::dlsym(handle_, name);
  if (!address) fail(LoaderReason());
  return address;
}

}  // namespace vardenkol
