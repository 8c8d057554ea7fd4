#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "audio/bass_library.h"
#include "controller_fixture.h"

namespace vardenkol::testing {
namespace {

struct LibraryCase {
  const char* name;
  const char* standIn;  // copied in as bass.dll; nullptr for none
  const char* text;     // written as bass.dll instead, when given
  // Empty when the start-up must succeed; this one field decides which outcome the test demands.
  std::optional<ShownBox> box;
};

// The start-up's checks against the real loader and what stands at bass.dll.
class StartUpWithLibrary : public ControllerTest,
                           public ::testing::WithParamInterface<LibraryCase> {
 protected:
  BassLibrary library;
  Controller realController{directory.string(),
                            Platform{window, boxes, dialog, port, library, settings, events, exit}};
};

TEST_P(StartUpWithLibrary, TellsTheFilesApart) {
  const LibraryCase& c = GetParam();
  const auto target = directory / "bass.dll";
  // copy_file without options fails on an existing target, so the place is cleared first. Removing
  // a file that is not there is no error.
  std::filesystem::remove(target);
  if (c.standIn) std::filesystem::copy_file(c.standIn, target);
  if (c.text) std::ofstream(target) << c.text;

  bool ended = false;
  try {
    realController.Form_Load();
  } catch (const ProgramEnded&) {
    ended = true;
  }

  EXPECT_EQ(ended, c.box.has_value());
  if (c.box) {
    EXPECT_THAT(boxes.shown, ::testing::ElementsAre(*c.box));
  } else {
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(realController.initialised());
  }
}

const ShownBox kMissing{"BASS.DLL does not exists", "BASS.DLL", BoxIcon::Error};
const ShownBox kWrong{"BASS version 2.1 was not loaded", "Incorrect BASS.DLL", BoxIcon::None};

INSTANTIATE_TEST_SUITE_P(
    Files, StartUpWithLibrary,
    ::testing::Values(LibraryCase{"Missing", nullptr, nullptr, kMissing},
                      LibraryCase{"TextFile", nullptr, "MZ not a library", kWrong},
                      LibraryCase{"WrongVersion", STAND_IN_WRONG_VERSION, nullptr, kWrong},
                      LibraryCase{"MissingCall", STAND_IN_MISSING_CALL, nullptr, kWrong},
                      LibraryCase{"Version21", STAND_IN_V21, nullptr, std::nullopt}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vardenkol::testing
