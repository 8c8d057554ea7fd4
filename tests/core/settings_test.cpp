#include <gmock/gmock.h>

#include "controller_fixture.h"

namespace vardenkol::testing {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;

const std::string kOpenPrompt = "Open nieuw geluid...";
const std::string kRefusedPrompt = "click here to open a file...";

TEST_F(ControllerTest, SaveWritesEachExistingSoundAndASpaceForTheRest) {
  ASSERT_TRUE(start());
  settings.writes.clear();
  controller.Opslaan_Click();
  controller.SoundFile[0] = makeSound("first.wav");
  controller.SoundFile[3] = makeSound("with, comma.wav");
  controller.SoundFile[5] = (directory / "deleted.wav").string();
  controller.Opslaan_Click();

  ASSERT_EQ(settings.writes.size(), 2u);
  EXPECT_THAT(settings.writes[0], Each(" "));
  EXPECT_THAT(settings.writes[1], ElementsAre(controller.SoundFile[0], " ", " ",
                                              controller.SoundFile[3], " ", " ", " ", " "));
}

TEST_F(ControllerTest, StartUpKeepsOnlyStoredSoundsThatStillExist) {
  const std::string kept = makeSound("kept.wav");
  settings.fields = {{(directory / "deleted.wav").string(), " ", kept}};

  ASSERT_TRUE(start());

  EXPECT_THAT(controller.SoundFile, ElementsAre("", "", kept, "", "", "", "", ""));
  EXPECT_THAT(window.openCaptions, ElementsAre(kOpenPrompt, kOpenPrompt, "kept.wav", kOpenPrompt,
                                               kOpenPrompt, kOpenPrompt, kOpenPrompt, kOpenPrompt));
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_TRUE(controller.Initialised);
}

TEST_F(ControllerTest, StartUpWithoutSettingsFileCompletesWithEmptyChannels) {
  settings.fields.reset();

  ASSERT_TRUE(start());

  EXPECT_THAT(controller.Chan, Each(0u));
  EXPECT_THAT(window.openCaptions, Each(kOpenPrompt));
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_TRUE(controller.Initialised);
}

TEST_F(ControllerTest, StoredFileThatIsNoSoundStopsTheLoadingThere) {
  std::vector<std::string> stored;
  for (int channel = 0; channel < kChannelCount; ++channel) {
    stored.push_back(makeSound("tone" + std::to_string(channel) + ".wav"));
  }
  settings.fields = stored;
  audio.refusedPaths = {stored[2]};

  ASSERT_TRUE(start());

  EXPECT_THAT(window.openCaptions,
              ElementsAre("tone0.wav", "tone1.wav", kRefusedPrompt, kOpenPrompt, kOpenPrompt,
                          kOpenPrompt, kOpenPrompt, kOpenPrompt));
  EXPECT_THAT(boxes.shown, ElementsAre(ShownBox{"Can't play the file\r\n\r\nError Code : 41",
                                                "Error", BoxIcon::Exclamation}));
  EXPECT_EQ(controller.Chan[2], 0u);
  for (int channel = 3; channel < kChannelCount; ++channel) EXPECT_EQ(controller.Chan[channel], 0u);
  EXPECT_FALSE(controller.Initialised);

  controller.Opslaan_Click();
  EXPECT_THAT(settings.writes.back(), ::testing::ElementsAreArray(stored))
      << "every stored path is written back";
}

TEST_F(ControllerTest, SaveThatCannotCompleteTellsTheOperator) {
  ASSERT_TRUE(start());
  settings.writeFails = true;

  controller.Opslaan_Click();

  EXPECT_THAT(boxes.shown,
              ElementsAre(ShownBox{"De instellingen konden niet worden opgeslagen: schijf vol",
                                   std::nullopt, BoxIcon::Exclamation}));
}

}  // namespace
}  // namespace vardenkol::testing
