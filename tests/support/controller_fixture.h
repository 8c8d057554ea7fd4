#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/controller.h"
#include "fakes.h"

namespace vardenkol::testing {

// A controller over fakes, in a program directory of its own that holds bass.dll.
class ControllerTest : public ::testing::Test {
 public:
  ControllerTest();
  ~ControllerTest() override;

  // Runs the start-up; false when it ended the program.
  bool start();
  // One fast tick, then one tick of playing time.
  void tick();
  // Ticks until no channel plays, at most `limit` ticks.
  void tickUntilQuiet(int limit = 100);
  // A real file in the program directory, as an existing sound.
  std::string makeSound(const std::string& name);
  bool playing(int channel) const { return audio.playing(controller.Chan[channel]); }

  std::filesystem::path directory;
  CallLog log;
  FakeWindow window;
  FakeBoxes boxes{log};
  FakeDialog dialog;
  FakePort port{log};
  FakeAudio audio{log};
  FakeSettings settings;
  FakeEventPump events;
  FakeExit exit;
  Controller controller;
  std::optional<int> exitCode;

 private:
  std::filesystem::path previousDirectory_;
};

}  // namespace vardenkol::testing
