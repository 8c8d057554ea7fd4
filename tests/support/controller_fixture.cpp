#include "controller_fixture.h"

#include <stdlib.h>

#include <fstream>

namespace vardenkol::testing {
namespace {

std::filesystem::path makeProgramDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vardenkol-core-XXXXXX").string();
  const char* made = mkdtemp(pattern.data());
  if (made == nullptr) throw std::runtime_error("mkdtemp failed");
  std::ofstream(std::filesystem::path(made) / "bass.dll") << "stand-in";
  return made;
}

}  // namespace

ControllerTest::ControllerTest()
    : directory(makeProgramDirectory()),
      controller(directory.string(), platform()),
      previousDirectory_(std::filesystem::current_path()) {}

ControllerTest::~ControllerTest() {
  std::filesystem::current_path(previousDirectory_);
  std::filesystem::remove_all(directory);
}

bool ControllerTest::start() {
  try {
    controller.Form_Load();
    return true;
  } catch (const ProgramEnded& ended) {
    exitCode = ended.exitCode;
    return false;
  }
}

void ControllerTest::tick() {
  controller.Timer1_Timer();
  audio.advance();
}

std::string ControllerTest::makeSound(const std::string& name) {
  const auto path = directory / name;
  std::ofstream(path) << "RIFF";
  return path.string();
}

}  // namespace vardenkol::testing
