#pragma once

// clang-format off
#include <windows.h>
#include <objbase.h>
// clang-format on

#include <memory>

namespace bass {

// COM for the library's own threads; the multithreaded apartment, so that the objects the
// device thread opens are used from the output's thread as they are.
class ComOnThisThread {
 public:
  ComOnThisThread() : ok_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
  ~ComOnThisThread() {
    if (ok_) CoUninitialize();
  }
  ComOnThisThread(const ComOnThisThread&) = delete;
  ComOnThisThread& operator=(const ComOnThisThread&) = delete;
  bool ok() const { return ok_; }

 private:
  const bool ok_;
};

template <typename T>
struct ComRelease {
  void operator()(T* object) const { object->Release(); }
};
template <typename T>
using ComPtr = std::unique_ptr<T, ComRelease<T>>;

}  // namespace bass
