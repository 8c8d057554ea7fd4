/*
 * Drives a controller over fakes by calling its start-up and timer handlers directly, with playing
 * time advanced by hand, so a test need not wait for real timers.
 */
#include "controller_fixture.h"

#include <fstream>

namespace vardenkol::testing {
namespace {

// The program directory, with a bass.dll in it, before the controller is made on it.
const std::filesystem::path& withStandInLibrary(const std::filesystem::path& directory) {
  // Called from the initialiser list, because the file must exist before the controller is
  // constructed. The temporary stream closes at the end of the statement, so the content is
  // written by then.
  std::ofstream(directory / "bass.dll") << "stand-in";
  return directory;
}

}  // namespace

ControllerTest::ControllerTest()
    : controller(withStandInLibrary(directory).string(), platform()),
      previousDirectory_(std::filesystem::current_path()) {}

ControllerTest::~ControllerTest() {
  // The working directory belongs to the whole process. This body runs before the members are
  // destroyed, so it is restored before the program directory is removed.
  std::filesystem::current_path(previousDirectory_);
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
  // Playing time passes after the controller has looked, so a sound with one tick left still
  // counts as playing during this tick.
  audio.advance();
}

void ControllerTest::endTestRun() {
  const auto anyPlaying = [this] {
    for (int channel = 0; channel < kChannelCount; ++channel) {
      if (playing(channel)) return true;
    }
    return false;
  };
  // The bound turns a run that never ends into a test failure instead of a hang.
  for (int ticks = 0; ticks < 1000; ++ticks) {
    if (controller.testRun().Running() && !anyPlaying()) return;
    tick();
  }
  FAIL() << "the test run does not end";
}

void ControllerTest::connect() {
  port.incoming += "Yes";
  controller.Timer2_Timer();
  ASSERT_TRUE(controller.link().ExtHW());
}

std::string ControllerTest::makeSound(const std::string& name) {
  const auto path = directory / name;
  std::ofstream(path) << "RIFF";
  return path.string();
}

}  // namespace vardenkol::testing
