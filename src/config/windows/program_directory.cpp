/*
 * Gives the folder of the running executable as UTF-8, without the final separator, by cutting the
 * module's full path at its last slash or backslash.
 */
#include <windows.h>

#include <vector>

#include "config/program_directory.h"
#include "text/windows/code_page.h"

namespace vardenkol {

std::string ProgramDirectory() {
  std::vector<wchar_t> executable(kLongestPath);
  const DWORD length =
      GetModuleFileNameW(nullptr, executable.data(), static_cast<DWORD>(executable.size()));
  const std::wstring path(executable.data(), length);
  return Utf8(path.substr(0, path.find_last_of(L"\\/")));
}

}  // namespace vardenkol
