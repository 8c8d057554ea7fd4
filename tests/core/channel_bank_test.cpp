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
  EXPECT_EQ(RPP("/opt/vardenkol"), "/opt/vardenkol/");
  EXPECT_EQ(RPP("/opt/vardenkol/"), "/opt/vardenkol/");
}

TEST_F(ControllerTest, FileExistsOnlyForARegularFileAtExactlyThatPath) {
  const std::string sound = makeSound("golf.wav");
  std::filesystem::create_directory(directory / "folder.wav");

  EXPECT_TRUE(FileExists(sound));
  EXPECT_FALSE(FileExists((directory / "folder.wav").string()));
  EXPECT_FALSE(FileExists((directory / "missing.wav").string()));
  EXPECT_FALSE(FileExists((directory / "*.wav").string()));
  EXPECT_FALSE(FileExists(""));
}

TEST_F(ControllerTest, ChannelsAnswerForTheirOwnStreamOnly) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(controller.LoadChannel(6, makeSound("six.wav")));
  controller.PlayChannel(6);
  controller.PlayChannel(2);  // no sound: nothing happens, nothing is shown
  const int asked = audio.isActiveCalls;

  EXPECT_FALSE(controller.IsPlaying(-1));
  EXPECT_EQ(audio.isActiveCalls, asked) << "-1 is answered without asking the library";
  EXPECT_TRUE(controller.IsPlaying(6));
  EXPECT_FALSE(controller.IsPlaying(2));
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(window.openCaptions[6], "six.wav");
  EXPECT_EQ(window.openCaptions[2], "Open nieuw geluid...");
}

TEST_F(ControllerTest, RefusedFileLeavesTheChannelWithoutSound) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(controller.LoadChannel(0, makeSound("good.wav")));
  const auto previous = controller.Chan[0];
  const std::string text = makeSound("text.wav");
  audio.refusedPaths = {text};

  EXPECT_FALSE(controller.LoadChannel(0, text));

  EXPECT_EQ(controller.Chan[0], 0u);
  EXPECT_EQ(audio.pathOf(previous), "") << "the previous stream was freed";
  EXPECT_EQ(window.openCaptions[0], "click here to open a file...");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Can't play the file\r\n\r\nError Code : 41");
}

}  // namespace
}  // namespace vardenkol::testing
