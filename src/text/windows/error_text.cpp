#include "text/windows/error_text.h"

#include <windows.h>

#include <cwctype>

#include "text/windows/code_page.h"

namespace vardenkol {
namespace {

// "%1" or "%1!s!" at `at`: its length, or 0.
std::size_t PlaceholderLength(const std::wstring& text, std::size_t at) {
  std::size_t end = at + 1;
  while (end < text.size() && std::iswdigit(text[end])) ++end;
  if (text[at] != L'%' || end == at + 1) return 0;
  if (end < text.size() && text[end] == L'!') {
    const std::size_t close = text.find(L'!', end + 1);
    if (close != std::wstring::npos) end = close + 1;
  }
  return end - at;
}

// The system's words come with placeholders for what only the caller knows; they are
// formatted without inserts, so that a caller's text can never be read as a format.
std::wstring Inserted(const std::wstring& text, const std::wstring& insert) {
  std::wstring result;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = PlaceholderLength(text, at);
    if (length == 0) {
      result += text[at++];
      continue;
    }
    at += length;
    if (!insert.empty()) {
      result += insert;
      continue;
    }
    // Left out with the space before it, or after it at the start.
    if (!result.empty() && result.back() == L' ') {
      result.pop_back();
    } else if (at < text.size() && text[at] == L' ') {
      ++at;
    }
  }
  return result;
}

}  // namespace

std::string SystemErrorText(unsigned long error, const std::string& insert) {
  wchar_t* words = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&words), 0, nullptr);
  std::wstring text(words != nullptr ? words : L"", length);
  LocalFree(words);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) {
    text.pop_back();
  }
  if (text.empty()) return "Windows-fout " + std::to_string(error);
  return Utf8(Inserted(text, Wide(insert)));
}

}  // namespace vardenkol
