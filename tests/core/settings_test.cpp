/*
 * Checks how the controller loads stored sound paths at start-up, writes them back on
 * Opslaan_Click and reports trouble with either. Paths go into settings.fields, one per channel in
 * order, before start(); each save adds one list to settings.writes. A stored file that is gone
 * merely leaves its channel empty, whereas a file that is refused as a sound ends the loading and
 * leaves initialised() false.
 */
#include <gmock/gmock.h>

#include "controller_fixture.h"

namespace vardenkol::testing {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;

// The first caption marks a channel with nothing loaded, the second the channel whose file was
// refused.
const std::string kOpenPrompt = "Open nieuw geluid...";
const std::string kRefusedPrompt = "click here to open a file...";

TEST_F(ControllerTest, SaveWritesEachExistingSoundAndASpaceForTheRest) {
  ASSERT_TRUE(start());
  settings.writes.clear();
  controller.Opslaan_Click();
  const std::string first = makeSound("first.wav");
  const std::string comma = makeSound("with, comma.wav");
  dialog.choices = {first, comma, makeSound("deleted.wav")};
  // The choices are handed out in order: channel 0 gets first.wav, 3 the path with the comma and 5
  // the file about to go.
  for (const int channel : {0, 3, 5}) controller.btnOpen_Click(channel);
  // Deleted after it was chosen, so the save itself has to notice and write a space for channel 5.
  std::filesystem::remove(directory / "deleted.wav");
  controller.Opslaan_Click();

  ASSERT_EQ(settings.writes.size(), 2u);
  EXPECT_THAT(settings.writes[0], Each(" "));
  EXPECT_THAT(settings.writes[1], ElementsAre(first, " ", " ", comma, " ", " ", " ", " "));
}

TEST_F(ControllerTest, StartUpKeepsOnlyStoredSoundsThatStillExist) {
  const std::string kept = makeSound("kept.wav");
  // Three fields for eight channels: a vanished file, a space for no sound, and a real file.
  // Channels 3 to 7 have no field and stay empty.
  settings.fields = {{(directory / "deleted.wav").string(), " ", kept}};

  ASSERT_TRUE(start());

  for (const int channel : {0, 1, 3, 4, 5, 6, 7})
    EXPECT_EQ(controller.channels().SoundFile(channel), "");
  EXPECT_EQ(controller.channels().SoundFile(2), kept);
  EXPECT_THAT(window.openCaptions, ElementsAre(kOpenPrompt, kOpenPrompt, "kept.wav", kOpenPrompt,
                                               kOpenPrompt, kOpenPrompt, kOpenPrompt, kOpenPrompt));
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_TRUE(controller.initialised());
}

TEST_F(ControllerTest, ASettingsFileReadOnlyInPartIsToldAndWhatWasReadKept) {
  const std::string kept = makeSound("kept.wav");
  settings.fields = {{kept}};
  settings.cut = true;

  ASSERT_TRUE(start());

  EXPECT_EQ(controller.channels().SoundFile(0), kept);
  EXPECT_EQ(journal.startingWith("settings.dat is longer").size(), 1u);
  EXPECT_TRUE(settings.writes.empty()) << "the file stays as it is";
}

TEST_F(ControllerTest, StartUpWithoutSettingsFileCompletesWithEmptyChannels) {
  // No value means no settings file, which is not an error: start-up completes without a box.
  settings.fields.reset();

  ASSERT_TRUE(start());

  for (int channel = 0; channel < kChannelCount; ++channel) {
    EXPECT_EQ(controller.channels().Chan(channel), 0u);
  }
  EXPECT_THAT(window.openCaptions, Each(kOpenPrompt));
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_TRUE(controller.initialised());
}

TEST_F(ControllerTest, StoredFileThatIsNoSoundStopsTheLoadingThere) {
  std::vector<std::string> stored;
  for (int channel = 0; channel < kChannelCount; ++channel) {
    stored.push_back(makeSound("tone" + std::to_string(channel) + ".wav"));
  }
  settings.fields = stored;
  // Refusing channel 2 leaves 0 and 1 loaded, and 3 to 7 unloaded although their files exist.
  audio.refusedPaths = {stored[2]};

  ASSERT_TRUE(start());

  EXPECT_THAT(window.openCaptions,
              ElementsAre("tone0.wav", "tone1.wav", kRefusedPrompt, kOpenPrompt, kOpenPrompt,
                          kOpenPrompt, kOpenPrompt, kOpenPrompt));
  EXPECT_THAT(boxes.shown, ElementsAre(ShownBox{"Can't play the file\r\n\r\nError Code : 41",
                                                "Error", BoxIcon::Exclamation}));
  for (int channel = 2; channel < kChannelCount; ++channel) {
    EXPECT_EQ(controller.channels().Chan(channel), 0u);
  }
  EXPECT_FALSE(controller.initialised());

  // Channels 2 to 7 have no handle now, but a save must not wipe their paths from the settings.
  controller.Opslaan_Click();
  EXPECT_THAT(settings.writes.back(), ::testing::ElementsAreArray(stored))
      << "every stored path is written back";
}

TEST_F(ControllerTest, SaveThatCannotCompleteTellsTheOperator) {
  ASSERT_TRUE(start());
  // Set after start-up so that the save is what fails.
  settings.writeFails = true;

  controller.Opslaan_Click();

  EXPECT_THAT(boxes.shown,
              ElementsAre(ShownBox{"De instellingen konden niet worden opgeslagen: schijf vol",
                                   std::nullopt, BoxIcon::Exclamation}));
}

}  // namespace
}  // namespace vardenkol::testing
