#include "ui/windows/win_open_file_dialog.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <commdlg.h>

#include <vector>

#include "core/failure.h"
#include "core/reporter.h"
#include "text/windows/code_page.h"
#include "ui/windows/win_window.h"

namespace vardenkol {
namespace {

constexpr auto kPathRoom = static_cast<DWORD>(kLongestPath);

std::wstring CurrentDirectory() {
  std::vector<wchar_t> directory(kPathRoom);
  const DWORD length = GetCurrentDirectoryW(kPathRoom, directory.data());
  return length > 0 && length < kPathRoom ? std::wstring(directory.data(), length) : std::wstring();
}

}  // namespace

void WinOpenFileDialog::ShowOpen() {
  const std::wstring title = Wide(DialogTitle);
  const std::wstring filter = DialogFilter(Filter);
  // Opens where the last chosen file lies, with its name filled in; else in the current
  // directory, the program's own.
  const std::wstring initialDirectory = CurrentDirectory();
  std::vector<wchar_t> file(kPathRoom, L'\0');
  const std::wstring last = Wide(FileName);
  if (last.size() < kPathRoom) last.copy(file.data(), last.size());

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = window_.boxOwner();
  dialog.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = kPathRoom;
  dialog.lpstrInitialDir = initialDirectory.empty() ? nullptr : initialDirectory.c_str();
  dialog.lpstrTitle = title.c_str();
  // The program's paths are relative to nothing, but the current directory stays its own.
  dialog.Flags = Flags | OFN_NOCHANGEDIR;
  if (!GetOpenFileNameW(&dialog)) {
    if (const DWORD error = CommDlgExtendedError(); error != 0) {
      throw Failure("The open-file dialog failed (error " + std::to_string(error) + ").");
    }
    throw Failure("Cancel was selected.");
  }
  const std::string chosen = Utf8(file.data());
  if (!ToAnsiCodePage(chosen)) {
    reports_.showBox("Dit pad kan niet in settings.dat worden bewaard: " + chosen, std::nullopt,
                     BoxIcon::Error);
    throw Failure("Cancel was selected.");
  }
  FileName = chosen;
}

std::wstring DialogFilter(const std::string& filter) {
  if (filter.empty()) return {};
  std::wstring pairs = Wide(filter);
  for (wchar_t& character : pairs) {
    if (character == L'|') character = L'\0';
  }
  // Each string ends with a NUL, and the list with one more.
  pairs.push_back(L'\0');
  pairs.push_back(L'\0');
  return pairs;
}

}  // namespace vardenkol
