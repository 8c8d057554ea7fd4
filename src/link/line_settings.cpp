#include "link/line_settings.h"

#include <charconv>
#include <sstream>
#include <vector>

namespace vardenkol {
namespace {

std::vector<std::string> SplitFields(const std::string& text) {
  std::vector<std::string> fields;
  std::istringstream stream(text);
  for (std::string field; std::getline(stream, field, ',');) fields.push_back(field);
  if (!text.empty() && text.back() == ',') fields.emplace_back();
  return fields;
}

std::optional<int> ParseNumber(const std::string& field) {
  int value = 0;
  const char* end = field.data() + field.size();
  const auto [stop, error] = std::from_chars(field.data(), end, value);
  if (field.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::optional<QSerialPort::Parity> ParseParity(const std::string& field) {
  if (field.size() != 1) return std::nullopt;
  switch (field[0]) {
    case 'N':
    case 'n':
      return QSerialPort::NoParity;
    case 'E':
    case 'e':
      return QSerialPort::EvenParity;
    case 'O':
    case 'o':
      return QSerialPort::OddParity;
    case 'M':
    case 'm':
      return QSerialPort::MarkParity;
    case 'S':
    case 's':
      return QSerialPort::SpaceParity;
    default:
      return std::nullopt;
  }
}

std::optional<QSerialPort::StopBits> ParseStopBits(const std::string& field) {
  if (field == "1") return QSerialPort::OneStop;
  if (field == "1.5") return QSerialPort::OneAndHalfStop;
  if (field == "2") return QSerialPort::TwoStop;
  return std::nullopt;
}

}  // namespace

std::optional<LineSettings> ParseLineSettings(const std::string& text) {
  const std::vector<std::string> fields = SplitFields(text);
  if (fields.size() != 4) return std::nullopt;
  const std::optional<int> baudRate = ParseNumber(fields[0]);
  const std::optional<QSerialPort::Parity> parity = ParseParity(fields[1]);
  const std::optional<int> dataBits = ParseNumber(fields[2]);
  const std::optional<QSerialPort::StopBits> stopBits = ParseStopBits(fields[3]);
  if (!baudRate || *baudRate <= 0 || !parity || !dataBits || *dataBits < 5 || *dataBits > 8 ||
      !stopBits) {
    return std::nullopt;
  }
  return LineSettings{*baudRate, *parity, static_cast<QSerialPort::DataBits>(*dataBits), *stopBits};
}

}  // namespace vardenkol
