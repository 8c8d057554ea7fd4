#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "core/controller.h"
#include "fakes.h"
#include "temporary_directory.h"

namespace vardenkol::testing {

// A controller over fakes, in a program directory of its own that holds bass.dll.
class ControllerTest : public ::testing::Test, public Fakes {
  // First, as it is made before and removed after everything that uses it.
  test_support::TemporaryDirectory programDirectory_{"vardenkol-core"};

 public:
  ControllerTest();
  ~ControllerTest() override;

  // Runs the start-up; false when it ended the program.
  bool start();
  // One fast tick, then one tick of playing time.
  void tick();
  // Fast ticks until the test run after the start-up has ended and nothing plays.
  void endTestRun();
  // The handshake answered, as the interface does.
  void connect();
  // A real file in the program directory, as an existing sound.
  std::string makeSound(const std::string& name);
  bool playing(int channel) { return audio.playing(controller.channels().Chan(channel)); }

  const std::filesystem::path& directory = programDirectory_.path();
  Controller controller;
  std::optional<int> exitCode;

 private:
  std::filesystem::path previousDirectory_;
};

}  // namespace vardenkol::testing
