#include <gmock/gmock.h>

#include "controller_fixture.h"
#include "speaker_flags.h"
#include "status_texts.h"

namespace vardenkol::testing {
namespace {

using ::testing::ElementsAre;

TEST_F(ControllerTest, StartUpRunsItsStepsInOrder) {
  settings.fields = {{makeSound("a.wav"), " ", makeSound("c.wav")}};
  log.clear();

  ASSERT_TRUE(start());

  const std::string library = (directory / "bass.dll").string();
  EXPECT_THAT(log, ElementsAre("port.CommPort 1", "port.Settings 19200,N,8,1", "port.InputLen 0",
                               "port.open", "audio.load " + library, "audio.GetVersion",
                               "audio.Init 1 48000 0", "audio.Free", "audio.Init 1 48000 2048",
                               "audio.StreamCreateFile " + (directory / "a.wav").string(),
                               "audio.StreamCreateFile " + (directory / "c.wav").string()));
  EXPECT_EQ(std::filesystem::current_path(), directory);
  for (int channel = 0; channel < kChannelCount; ++channel) {
    EXPECT_EQ(controller.SpeakerFlag[channel], bass_test::channel_speakers[channel].flag);
  }
  EXPECT_TRUE(controller.Initialised);
  EXPECT_FALSE(controller.Running);
  EXPECT_EQ(controller.SeqChannel, -1);
  EXPECT_TRUE(controller.ComOpen);
  EXPECT_FALSE(controller.ExtHW);
  EXPECT_TRUE(boxes.shown.empty());
}

struct FatalCase {
  const char* name;
  std::function<void(ControllerTest&)> arrange;
  ShownBox box;
};

class FatalStartUp : public ControllerTest, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(FatalStartUp, ShowsItsBoxAndEndsBeforeAnySettingIsRead) {
  settings.fields = {{makeSound("a.wav")}};
  GetParam().arrange(*this);

  EXPECT_FALSE(start());

  EXPECT_EQ(exitCode, 1);
  EXPECT_THAT(boxes.shown, ElementsAre(GetParam().box));
  EXPECT_FALSE(controller.Initialised);
  for (const auto& call : log) EXPECT_EQ(call.find("StreamCreateFile"), std::string::npos);
}

const ShownBox kMissing{"BASS.DLL does not exists", "BASS.DLL", BoxIcon::Error};
const ShownBox kWrongVersion{"BASS version 2.1 was not loaded", "Incorrect BASS.DLL",
                             BoxIcon::None};
const ShownBox kNoDevice{"Can't initialize device\r\n\r\nError Code : 3", "Error",
                         BoxIcon::Exclamation};

INSTANTIATE_TEST_SUITE_P(
    Checks, FatalStartUp,
    ::testing::Values(
        FatalCase{"LibraryMissing",
                  [](ControllerTest& t) { std::filesystem::remove(t.directory / "bass.dll"); },
                  kMissing},
        FatalCase{"LibraryIsADirectory",
                  [](ControllerTest& t) {
                    std::filesystem::remove(t.directory / "bass.dll");
                    std::filesystem::create_directory(t.directory / "bass.dll");
                  },
                  kMissing},
        FatalCase{"NotALibrary", [](ControllerTest& t) { t.audio.loadFails = true; },
                  kWrongVersion},
        FatalCase{"NewerVersion", [](ControllerTest& t) { t.audio.version = 0x00020004; },
                  kWrongVersion},
        FatalCase{"OlderMinorVersion", [](ControllerTest& t) { t.audio.version = 0x00010001; },
                  kWrongVersion},
        FatalCase{"FirstInitFails", [](ControllerTest& t) { t.audio.initResults = {false}; },
                  kNoDevice},
        FatalCase{"SecondInitFails",
                  [](ControllerTest& t) {
                    t.audio.initResults = {true, false};
                  },
                  kNoDevice}),
    [](const auto& info) { return info.param.name; });

TEST_F(ControllerTest, ErrorBoxShowsTheLibraryCodeInDecimal) {
  for (const int code : {2, 0, -1, 41}) {
    audio.errorCode = code;
    controller.Error_("Can't play the file");
  }
  EXPECT_EQ(boxes.shown.at(0).text, "Can't play the file\r\n\r\nError Code : 2");
  EXPECT_EQ(boxes.shown.at(1).text, "Can't play the file\r\n\r\nError Code : 0");
  EXPECT_EQ(boxes.shown.at(2).text, "Can't play the file\r\n\r\nError Code : -1");
  EXPECT_EQ(boxes.shown.at(3), (ShownBox{"Can't play the file\r\n\r\nError Code : 41", "Error",
                                         BoxIcon::Exclamation}));
}

TEST_F(ControllerTest, PortThatCannotOpenLeavesTheStartUpToComplete) {
  port.missing = true;

  ASSERT_TRUE(start());

  EXPECT_EQ(window.status, kPortFailed);
  for (const Colour colour : window.sensors) EXPECT_EQ(colour, kRed);
  EXPECT_FALSE(controller.ComOpen);
  EXPECT_FALSE(controller.ExtHW);
  EXPECT_TRUE(controller.Initialised);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ControllerTest, ShutdownClosesThePortFreesTheLibraryAndEnds) {
  for (const bool portMissing : {false, true}) {
    SCOPED_TRACE(portMissing ? "port never opened" : "port open");
    port.missing = portMissing;
    ASSERT_TRUE(start());
    controller.Command1_Click(0);
    log.clear();

    try {
      controller.Form_Unload();
      FAIL() << "the program did not end";
    } catch (const ProgramEnded& ended) {
      EXPECT_EQ(ended.exitCode, 0);
    }
    EXPECT_THAT(log, ElementsAre("port.close", "audio.Free"));
    EXPECT_FALSE(port.portOpen());
    EXPECT_TRUE(boxes.shown.empty());
  }
}

}  // namespace
}  // namespace vardenkol::testing
