#pragma once

#include <string>

namespace vardenkol {

// A shared library loaded at run time, unloaded when this goes. The one place that talks to
// the platform's loader, which each platform's file does; what is the same, here.
class SharedLibrary {
 public:
  // Loads the library at this full path with every reference bound at once; throws Failure
  // with the loader's reason, or without loading it when the file is no complete library.
  explicit SharedLibrary(const std::string& path);
  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;
  ~SharedLibrary();

  // The address of an exported function; throws Failure with the loader's reason.
  void* symbol(const char* name) const;

 private:
  // Throws the failure that says the library could not be loaded, and why.
  [[noreturn]] static void fail(const std::string& reason);

  void* handle_;
};

}  // namespace vardenkol
