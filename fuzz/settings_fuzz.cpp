// Arbitrary settings.dat contents through the reader and the controller's start-up, then a
// save: no field may hold a NUL or a line end, there are at most eight, and every setting
// the start-up took is written back and reads back unchanged.
#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "config/linux/settings_file.h"
#include "core/controller.h"
#include "fakes.h"
#include "invariant.h"
#include "program_directory.h"

namespace {

using namespace vardenkol;
using namespace vardenkol::testing;
using fuzz::Require;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::KeepWorkingDirectory keep;
  const std::string path = (fuzz::ProgramDirectory() / "settings.dat").string();
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  SettingsFile settings(path);
  const auto fields = settings.readFields();
  Require(fields.has_value(), "a regular file that cannot be read");
  Require(fields->size() <= kChannelCount, "more than eight fields");
  for (const std::string& field : *fields) {
    Require(field.find_first_of(std::string("\0\r\n", 3)) == std::string::npos,
            "a field with a NUL or a line end");
  }

  Fakes fakes;
  Controller controller(fuzz::ProgramDirectory().string(), fakes.platform(fakes.audio, settings));
  try {
    controller.Form_Load();
  } catch (const ProgramEnded&) {
    Require(false, "the start-up ended the program");
  }
  std::array<std::string, kChannelCount> loaded;
  for (int channel = 0; channel < kChannelCount; ++channel) {
    loaded[channel] = controller.channels().SoundFile(channel);
  }

  controller.Opslaan_Click();
  Require(fakes.boxes.shown.empty(), "the save of what the start-up read failed");
  const auto saved = settings.readFields();
  Require(saved.has_value() && saved->size() == kChannelCount, "the save wrote no eight lines");
  for (int channel = 0; channel < kChannelCount; ++channel) {
    const bool kept = !loaded[channel].empty() && loaded[channel] != " ";
    Require((*saved)[channel] == (kept ? loaded[channel] : " "), "a setting lost by the save");
  }
  return 0;
}
