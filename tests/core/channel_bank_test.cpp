#include "core/channel_bank.h"
#include "controller_fixture.h"
#include "core/file_names.h"

namespace vardenkol::testing {
namespace {

TEST(FileNames, NameAfterTheLastSeparator) {
  const std::pair<std::string, std::string> cases[] = {
      {"/home/expo/geluid/golf.wav", "golf.wav"},
      {"golf.wav", "golf.wav"},
      {"/home/expo/geluid/", ""},
      {"", ""},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(FileNameOf(path), name) << path;
  // The closing separator is added only when it is missing, so applying RPP twice gives the same
  // as once.
  EXPECT_EQ(RPP("/opt/vardenkol"), "/opt/vardenkol/");
  EXPECT_EQ(RPP("/opt/vardenkol/"), "/opt/vardenkol/");
}

TEST_F(ControllerTest, FileExistsOnlyForARegularFileAtExactlyThatPath) {
  const std::string sound = makeSound("golf.wav");
  std::filesystem::create_directory(directory / "folder.wav");

  EXPECT_TRUE(FileExists(sound));
  EXPECT_FALSE(FileExists((directory / "folder.wav").string()));
  EXPECT_FALSE(FileExists((directory / "missing.wav").string()));
  // A search by pattern would find golf.wav here; the star has to be taken as an ordinary
  // character.
  EXPECT_FALSE(FileExists((directory / "*.wav").string()));
  EXPECT_FALSE(FileExists(""));
}

// The bank alone, over the fake library and window.
class Bank : public ::testing::Test, public Fakes {
 protected:
  // The fakes are a base class and so exist before these members; the reporter in turn must come
  // before the bank, which takes it.
  Reporter reporter{journal, boxes, events};
  ChannelBank bank{audio, window, reporter};
};

TEST_F(Bank, ChannelsAnswerForTheirOwnStreamOnly) {
  ASSERT_TRUE(bank.LoadChannel(6, "/geluid/six.wav"));
  EXPECT_TRUE(bank.PlayChannel(6));
  EXPECT_FALSE(bank.PlayChannel(2)) << "no sound: nothing happens, nothing is shown";
  // Remembered so that the next question can be shown to add no call.
  const int asked = audio.isActiveCalls;

  EXPECT_FALSE(bank.IsPlaying(-1));
  EXPECT_EQ(audio.isActiveCalls, asked) << "-1 is answered without asking the library";
  EXPECT_TRUE(bank.IsPlaying(6));
  EXPECT_FALSE(bank.IsPlaying(2));
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(window.openCaptions[6], "six.wav");
  EXPECT_EQ(window.openCaptions[2], "Open nieuw geluid...");
}

TEST_F(Bank, EachChannelsStreamIsMadeForItsOwnSpeaker) {
  SpeakerFlags flags;
  // One bit for each channel, from 0x100 for the first to 0x8000 for the eighth, so that two
  // swapped channels cannot look right.
  for (int channel = 0; channel < kChannelCount; ++channel) flags[channel] = 0x100u << channel;
  bank.routeSpeakers(flags);
  for (int channel = 0; channel < kChannelCount; ++channel) {
    ASSERT_TRUE(bank.LoadChannel(channel, "tone" + std::to_string(channel) + ".wav"));
    EXPECT_EQ(audio.flagsOf(bank.Chan(channel)), flags[channel]) << channel;
  }
}

TEST_F(Bank, RefusedFileLeavesTheChannelWithoutSound) {
  ASSERT_TRUE(bank.LoadChannel(0, "/geluid/good.wav"));
  // Kept now, because after the refusal Chan(0) gives 0 and the old handle could no longer be
  // asked about.
  const auto previous = bank.Chan(0);
  audio.refusedPaths = {"/geluid/text.wav"};

  EXPECT_FALSE(bank.LoadChannel(0, "/geluid/text.wav"));

  EXPECT_EQ(bank.Chan(0), 0u);
  EXPECT_EQ(audio.pathOf(previous), "") << "the previous stream was freed";
  EXPECT_EQ(window.openCaptions[0], "click here to open a file...");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Can't play the file\r\n\r\nError Code : 41");
}

TEST(ErrorBox, ShowsTheLibraryCodeInDecimal) {
  Fakes fakes;
  Reporter reporter{fakes.journal, fakes.boxes, fakes.events};
  // 41 would read 29 in hexadecimal, and -1 would become a large number if it were shown unsigned.
  for (const int code : {2, 0, -1, 41}) reporter.Error_("Can't play the file", code);
  const auto& shown = fakes.boxes.shown;
  EXPECT_EQ(shown.at(0).text, "Can't play the file\r\n\r\nError Code : 2");
  EXPECT_EQ(shown.at(1).text, "Can't play the file\r\n\r\nError Code : 0");
  EXPECT_EQ(shown.at(2).text, "Can't play the file\r\n\r\nError Code : -1");
  // The whole box is compared once, so the title and icon are covered too.
  EXPECT_EQ(shown.at(3), (ShownBox{"Can't play the file\r\n\r\nError Code : 41", "Error",
                                   BoxIcon::Exclamation}));
}

}  // namespace
}  // namespace vardenkol::testing
