#include <windows.h>

#include <filesystem>

#include "audio/shared_library.h"
#include "text/windows/code_page.h"
#include "text/windows/error_text.h"

namespace vardenkol {

// The loader itself refuses a cut or foreign file (ERROR_BAD_EXE_FORMAT) before mapping it.
// Its own folder first, so that whatever the library loads in turn comes from beside it.
SharedLibrary::SharedLibrary(const std::string& path)
    : handle_(LoadLibraryExW(Wide(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) {
  if (!handle_) {
    const std::string name = Utf8(std::filesystem::path(Wide(path)).filename().wstring());
    fail(path + ": " + SystemErrorText(GetLastError(), name));
  }
}

SharedLibrary::~SharedLibrary() {
  if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
}

void* SharedLibrary::symbol(const char* name) const {
  const FARPROC address = GetProcAddress(static_cast<HMODULE>(handle_), name);
  if (!address) fail(std::string(name) + ": " + SystemErrorText(GetLastError()));
  return reinterpret_cast<void*>(address);
}

}  // namespace vardenkol
