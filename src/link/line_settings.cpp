/*
 * Turns the text of a port's line settings into a checked value, and range-checks port numbers and
 * input lengths. ParseLineSettings splits the text at its commas, gives each field to its own
 * parser and returns nothing if one of them fails; CheckedLineSettings turns that nothing into a
 * Failure quoting the text. No state is kept between calls.
 */
#include "link/line_settings.h"

#include <charconv>
#include <sstream>
#include <vector>

#include "core/failure.h"

namespace vardenkol {
namespace {

std::vector<std::string> SplitFields(const std::string& text) {
  std::vector<std::string> fields;
  std::istringstream stream(text);
  for (std::string field; std::getline(stream, field, ',');) fields.push_back(field);
  // getline yields no field after a closing comma, so without this "19200,N,8,1," would pass as
  // four fields; the empty fifth makes the count test refuse it.
  if (!text.empty() && text.back() == ',') fields.emplace_back();
  return fields;
}

std::optional<int> ParseNumber(const std::string& field) {
  int value = 0;
  const char* end = field.data() + field.size();
  const auto [stop, error] = std::from_chars(field.data(), end, value);
  // The whole field has to be the number: "8x" stops early, " 8" and "+8" fail at their first
  // character, and a value too large for int gives an error. A minus sign does parse, so the range
  // is left to the caller.
  if (field.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::optional<LineSettings::Parity> ParseParity(const std::string& field) {
  if (field.size() != 1) return std::nullopt;
  switch (field[0]) {
    case 'N':
    case 'n':
      return LineSettings::Parity::None;
    case 'E':
    case 'e':
      return LineSettings::Parity::Even;
    case 'O':
    case 'o':
      return LineSettings::Parity::Odd;
    case 'M':
    case 'm':
      return LineSettings::Parity::Mark;
    case 'S':
    case 's':
      return LineSettings::Parity::Space;
    default:
      return std::nullopt;
  }
}

std::optional<LineSettings::StopBits> ParseStopBits(const std::string& field) {
  if (field == "1") return LineSettings::StopBits::One;
  if (field == "1.5") return LineSettings::StopBits::OneAndHalf;
  if (field == "2") return LineSettings::StopBits::Two;
  return std::nullopt;
}

}  // namespace

std::optional<LineSettings> ParseLineSettings(const std::string& text) {
  const std::vector<std::string> fields = SplitFields(text);
  if (fields.size() != 4) return std::nullopt;
  const std::optional<int> baudRate = ParseNumber(fields[0]);
  const std::optional<LineSettings::Parity> parity = ParseParity(fields[1]);
  const std::optional<int> dataBits = ParseNumber(fields[2]);
  const std::optional<LineSettings::StopBits> stopBits = ParseStopBits(fields[3]);
  // Each number is tested for presence before it is dereferenced. "19200,N,9,1" is refused for its
  // data bits; the baud rate has no upper limit here.
  if (!baudRate || *baudRate <= 0 || !parity || !dataBits || *dataBits < 5 || *dataBits > 8 ||
      !stopBits) {
    return std::nullopt;
  }
  return LineSettings{*baudRate, *parity, *dataBits, *stopBits};
}

LineSettings CheckedLineSettings(const std::string& text) {
  const std::optional<LineSettings> parsed = ParseLineSettings(text);
  if (!parsed) throw Failure("Ongeldige instellingen voor de COMpoort: \"" + text + "\"");
  return *parsed;
}

int CheckedPortNumber(int number) {
  if (number < 1) throw Failure("Ongeldig COMpoortnummer: " + std::to_string(number));
  return number;
}

int CheckedInputLength(int length) {
  if (length < 0) throw Failure("Ongeldige invoerlengte: " + std::to_string(length));
  return length;
}

}  // namespace vardenkol
