#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vardenkol {

// On Windows the controller's texts and paths are UTF-8; Windows's own calls take UTF-16,
// and files of the system's kind hold the ANSI code page. These are the crossings.

// Room for the longest path Windows has, in UTF-16 units with its NUL.
inline constexpr std::size_t kLongestPath = 32768;

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// The text in the system's ANSI code page; nothing when a character has no place in it, so
// that nothing is stored as a best-fit stand-in or a question mark.
std::optional<std::string> ToAnsiCodePage(std::string_view utf8);
std::string FromAnsiCodePage(std::string_view ansi);

}  // namespace vardenkol
