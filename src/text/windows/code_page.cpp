/*
 * Converts text between UTF-8, UTF-16 and the ANSI code page, with UTF-16 as the step between the
 * other two. Each conversion asks the system for the length first, then fills a string of exactly
 * that size.
 */
#include "text/windows/code_page.h"

#include <windows.h>

namespace vardenkol {

namespace {

std::wstring ToWide(UINT codePage, std::string_view text) {
  // The system call treats a length of zero as an error, so empty text returns before it.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // The size is passed along because a string_view need not end in NUL; the length that comes back
  // then counts no NUL either.
  const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
  return wide;
}

}  // namespace

std::wstring Wide(std::string_view utf8) {
  return ToWide(CP_UTF8, utf8);
}

std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::optional<std::string> ToAnsiCodePage(std::string_view utf8) {
  const std::wstring wide = Wide(utf8);
  if (wide.empty()) return std::string();
  const int size = static_cast<int>(wide.size());
  BOOL lost = FALSE;
  const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr,
                                         0, nullptr, &lost);
  // The flag is set once a character had to be replaced by the default one.
  if (length <= 0 || lost) return std::nullopt;
  std::string ansi(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, ansi.data(), length, nullptr,
                      &lost);
  // A character that came back as another would be stored mangled.
  if (lost || ToWide(CP_ACP, ansi) != wide) return std::nullopt;
  return ansi;
}

std::string FromAnsiCodePage(std::string_view ansi) {
  return Utf8(ToWide(CP_ACP, ansi));
}

}  // namespace vardenkol
