/*
 * Tests the program's beginning and end: the order of the start-up steps, the failures that end
 * it, the one that does not, and the shutdown. The fakes write their calls to a shared log, which
 * is how the order is checked, while the journal keeps the reason for an exit. The port is opened
 * first, then the audio library is checked and initialised, and the stored sounds are loaded last.
 * A failing library ends the program with code 1 after a box; a failing port only marks the link
 * as failed.
 */
#include <gmock/gmock.h>

#include "controller_fixture.h"
#include "speaker_flags.h"
#include "status_texts.h"

namespace vardenkol::testing {
namespace {

using ::testing::ElementsAre;

TEST_F(ControllerTest, StartUpRunsItsStepsInOrder) {
  settings.fields = {{makeSound("a.wav"), " ", makeSound("c.wav")}};
  // Drops what was logged before start(), since the comparison below covers the whole log.
  log.clear();

  ASSERT_TRUE(start());

  const std::string library = (directory / "bass.dll").string();
  // The device is initialised twice with different flags, and the Free between them is needed
  // because an initialised device cannot be initialised again. The field with a space leads to no
  // StreamCreateFile, so a.wav is followed directly by c.wav.
  EXPECT_THAT(log, ElementsAre("port.CommPort 1", "port.Settings 19200,N,8,1", "port.InputLen 0",
                               "port.open", "audio.load " + library, "audio.GetVersion",
                               "audio.Init 1 48000 0", "audio.Free", "audio.Init 1 48000 2048",
                               "audio.StreamCreateFile " + (directory / "a.wav").string(),
                               "audio.StreamCreateFile " + (directory / "c.wav").string()));
  // The start-up also makes the program's directory the current one.
  EXPECT_EQ(std::filesystem::current_path(), directory);
  EXPECT_TRUE(controller.initialised());
  EXPECT_FALSE(controller.testRun().Running());
  // With no run going on, no channel is the current one, which -1 expresses.
  EXPECT_EQ(controller.testRun().SeqChannel(), -1);
  EXPECT_TRUE(controller.link().ComOpen());
  EXPECT_FALSE(controller.link().ExtHW());
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ControllerTest, EachChannelsSoundIsMadeForItsOwnSpeaker) {
  std::vector<std::string> sounds;
  for (int channel = 0; channel < kChannelCount; ++channel) {
    sounds.push_back(makeSound("tone" + std::to_string(channel) + ".wav"));
  }
  settings.fields = sounds;
  ASSERT_TRUE(start());
  for (int channel = 0; channel < kChannelCount; ++channel) {
    // The expected flag comes from the same table for each channel, so a mix-up of two channels
    // shows as a wrong flag under the channel's number.
    EXPECT_EQ(audio.flagsOf(controller.channels().Chan(channel)),
              bass_test::channel_speakers[channel].flag)
        << channel;
  }
}

// One way in which the audio library can fail the start-up, with the box and the journal reason it
// must lead to.
struct FatalCase {
  const char* name;
  // Receives the fixture before start() runs, so that a case can change either the fakes or the
  // files on disk.
  std::function<void(ControllerTest&)> arrange;
  ShownBox box;
  std::string exit;  // the journal's reason after "exit 1: "
};

// Two tests share the table: one in which the box is ended by OK and one in which a stop arrives
// while it is open.
class FatalStartUp : public ControllerTest, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(FatalStartUp, ShowsItsBoxAndEndsBeforeAnySettingIsRead) {
  // A sound must be stored here, or the search for StreamCreateFile below would find nothing even
  // if the loading went ahead.
  settings.fields = {{makeSound("a.wav")}};
  GetParam().arrange(*this);

  EXPECT_FALSE(start());

  EXPECT_EQ(exitCode, 1);
  EXPECT_THAT(boxes.shown, ElementsAre(GetParam().box));
  EXPECT_FALSE(controller.initialised());
  for (const auto& call : log) EXPECT_EQ(call.find("StreamCreateFile"), std::string::npos);
  EXPECT_EQ(journal.lines.back(),
            (JournalLine{Priority::Error, "exit 1: " + GetParam().exit + "; the box ended by OK"}));
}

TEST_P(FatalStartUp, AStopWhileItsBoxWaitsEndsAsItsOkDoes) {
  GetParam().arrange(*this);
  // The stop arrives while the box is still open. It must end the program as the failure it
  // already is, with code 1 and a single exit line that names both reasons, not as a normal
  // shutdown with code 0.
  boxes.whileShown = [this] { controller.Shutdown("SIGTERM received"); };

  EXPECT_FALSE(start());

  EXPECT_EQ(exitCode, 1);
  EXPECT_EQ(journal.lines.back(),
            (JournalLine{Priority::Error, "exit 1: " + GetParam().exit +
                                              "; the box ended by a stop: SIGTERM received"}));
  EXPECT_TRUE(journal.startingWith("exit 0").empty());
  EXPECT_TRUE(journal.startingWith("box closed").empty()) << "the box never closed";
}

// The expected boxes are shared by the cases below. For the first two the journal repeats the
// box's text.
const ShownBox kMissing{"BASS.DLL does not exists", "BASS.DLL", BoxIcon::Error};
const ShownBox kWrongVersion{"BASS version 2.1 was not loaded", "Incorrect BASS.DLL",
                             BoxIcon::None};
const ShownBox kNoDevice{"Can't initialize device\r\n\r\nError Code : 3", "Error",
                         BoxIcon::Exclamation};
// The box for a failed device carries an error code on lines of its own, so the journal uses this
// plain sentence instead.
const std::string kNoInit = "the audio device cannot be initialised";

// The library is checked for presence, then loaded, then asked for its version, then initialised,
// and the cases follow that order. initResults holds the outcome of successive Init calls: {false}
// fails the first and {true, false} lets the first pass and fails the second. Both must give the
// same box.
INSTANTIATE_TEST_SUITE_P(
    Checks, FatalStartUp,
    ::testing::Values(
        FatalCase{"LibraryMissing",
                  [](ControllerTest& t) { std::filesystem::remove(t.directory / "bass.dll"); },
                  kMissing, kMissing.text},
        FatalCase{"LibraryIsADirectory",
                  [](ControllerTest& t) {
                    std::filesystem::remove(t.directory / "bass.dll");
                    // An entry with the right name is not enough; it has to be a file. The file is
                    // removed first because a directory cannot be made in its place.
                    std::filesystem::create_directory(t.directory / "bass.dll");
                  },
                  kMissing, kMissing.text},
        FatalCase{"NotALibrary", [](ControllerTest& t) { t.audio.loadFails = true; }, kWrongVersion,
                  kWrongVersion.text},
        FatalCase{"NewerVersion", [](ControllerTest& t) { t.audio.version = 0x00020004; },
                  kWrongVersion, kWrongVersion.text},
        FatalCase{"OlderMinorVersion", [](ControllerTest& t) { t.audio.version = 0x00010001; },
                  kWrongVersion, kWrongVersion.text},
        FatalCase{"FirstInitFails", [](ControllerTest& t) { t.audio.initResults = {false}; },
                  kNoDevice, kNoInit},
        FatalCase{"SecondInitFails",
                  [](ControllerTest& t) {
                    t.audio.initResults = {true, false};
                  },
                  kNoDevice, kNoInit}),
    [](const auto& info) { return info.param.name; });

// A missing port is no reason to end: the sounds can still be used by hand, so the start-up
// completes without a box.
TEST_F(ControllerTest, PortThatCannotOpenLeavesTheStartUpToComplete) {
  port.missing = true;

  ASSERT_TRUE(start());

  EXPECT_EQ(window.status, kPortFailed);
  for (const Colour colour : window.sensors) EXPECT_EQ(colour, kRed);
  EXPECT_FALSE(controller.link().ComOpen());
  EXPECT_FALSE(controller.link().ExtHW());
  EXPECT_TRUE(controller.initialised());
  EXPECT_TRUE(boxes.shown.empty());
}

// One way for the program to end normally, with the journal line it must leave.
struct ShutdownCase {
  bool portMissing;
  std::optional<std::string> stopReason;  // none: the window closed
  std::string exitLine;
};

// Covers a closed window, with and without a port, and a stop by signal.
class Shutdown : public ControllerTest, public ::testing::WithParamInterface<ShutdownCase> {};

TEST_P(Shutdown, ClosesThePortFreesTheLibraryAndEndsWithItsReason) {
  const ShutdownCase& c = GetParam();
  port.missing = c.portMissing;
  ASSERT_TRUE(start());
  controller.Command1_Click(0);
  // Leaves only the calls made by the shutdown itself.
  log.clear();

  // In the tests the end of the program is an exception, so the state it leaves behind can still
  // be examined. Reaching FAIL means that the call returned.
  try {
    if (c.stopReason) {
      controller.Shutdown(*c.stopReason);
    } else {
      controller.Form_Unload();
    }
    FAIL() << "the program did not end";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.exitCode, 0);
  }
  // The port is closed before the library is freed. The close is also logged when the port never
  // opened; only the journal line tells the two cases apart.
  EXPECT_THAT(log, ElementsAre("port.close", "audio.Free"));
  EXPECT_FALSE(port.portOpen());
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(journal.lines.back(), (JournalLine{Priority::Info, c.exitLine}));
}

INSTANTIATE_TEST_SUITE_P(
    WaysOut, Shutdown,
    ::testing::Values(
        ShutdownCase{false, std::nullopt,
                     "exit 0 after the shutdown: port closed, audio library freed; reason: "
                     "window closed"},
        ShutdownCase{true, std::nullopt,
                     "exit 0 after the shutdown: port not open, audio library freed; reason: "
                     "window closed"},
        ShutdownCase{false, "SIGHUP received",
                     "exit 0 after the shutdown: port closed, audio library freed; reason: "
                     "SIGHUP received"}));

}  // namespace
}  // namespace vardenkol::testing
