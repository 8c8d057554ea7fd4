/*
 * Sorts a path by its attributes and opens only what is neither a directory nor a device, as a
 * trial whose handle is closed at once.
 */
#include <windows.h>

#include <cctype>

#include "audio/sound_file_access.h"
#include "text/windows/code_page.h"
#include "text/windows/error_text.h"

namespace vardenkol {
namespace {

// The system's words, written as the rest of a sentence.
std::string SystemReason(DWORD error) {
  std::string reason = SystemErrorText(error);
  // "Access is denied." becomes "access is denied". A text of a lone full stop is empty after
  // this, so emptiness is tested again below.
  if (!reason.empty() && reason.back() == '.') reason.pop_back();
  if (!reason.empty())
    reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return reason;
}

}  // namespace

std::string WhySoundFileUnreadable(const std::string& path) {
  const std::wstring name = Wide(path);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    // The first code means the file itself is absent, the second that a folder on the way to it
    // is.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? "missing"
                                                                          : SystemReason(error);
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "a directory, no regular file";
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return "a device, no regular file";
  // Sharing both ways lets the trial succeed while another program has the file open for writing,
  // if that program shares reading.
  const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return SystemReason(GetLastError());
  CloseHandle(file);
  return {};
}

}  // namespace vardenkol
