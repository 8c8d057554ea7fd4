/*
 * Tests the choice of a sound for one channel. btnOpen_Click opens the dialog, which hands out the
 * entries of dialog.choices in order, and a chosen file replaces the channel's stream, caption and
 * path and is played at once. A cancel changes nothing. A refused file takes away the stream but
 * not the stored path, so the stream and SoundFile can differ afterwards.
 */
#include <gmock/gmock.h>

#include "controller_fixture.h"

namespace vardenkol::testing {
namespace {

class SoundSelection : public ControllerTest {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running on a controller that did not start.
  void SetUp() override { ASSERT_TRUE(start()); }

  // The sound the channel's stream was made from, or empty text.
  std::string soundOf(int channel) { return audio.pathOf(controller.channels().Chan(channel)); }
};

TEST_F(SoundSelection, ChosenSoundReplacesTheChannelsAndPlaysOnce) {
  const std::string path = makeSound("rear right.wav");
  dialog.choices = {path};

  controller.btnOpen_Click(3);

  EXPECT_TRUE(dialog.CancelError);
  EXPECT_EQ(dialog.Flags, 0x81004u);
  EXPECT_EQ(dialog.DialogTitle, "Open");
  EXPECT_EQ(dialog.Filter, "DOVIVERI Wave files|*.wav");
  EXPECT_EQ(window.openCaptions[3], "rear right.wav");
  EXPECT_EQ(controller.channels().SoundFile(3), path);
  EXPECT_EQ(soundOf(3), path);
  // The choice itself starts the sound; no play button is pressed.
  EXPECT_TRUE(playing(3));
  EXPECT_EQ(audio.started.size(), 1u);
  EXPECT_TRUE(controller.initialised());
}

TEST_F(SoundSelection, CancelLeavesAPlayingSoundAlone) {
  const std::string path = makeSound("a.wav");
  // The empty optional is a dialog that the operator cancels.
  dialog.choices = {path, std::nullopt};
  controller.btnOpen_Click(0);

  controller.btnOpen_Click(0);

  EXPECT_TRUE(playing(0));
  EXPECT_EQ(soundOf(0), path);
  EXPECT_EQ(controller.channels().SoundFile(0), path);
  EXPECT_EQ(window.openCaptions[0], "a.wav");
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(SoundSelection, NewChoiceStopsTheOldSoundAndStartsFromTheBeginning) {
  const std::string first = makeSound("a.wav");
  dialog.choices = {first, makeSound("b.wav"), first};
  controller.btnOpen_Click(1);
  // Kept because the channel's handle changes with the next choice, and the old stream must be
  // asked about by its own handle.
  const auto firstStream = controller.channels().Chan(1);

  controller.btnOpen_Click(1);
  EXPECT_FALSE(audio.playing(firstStream));
  controller.btnOpen_Click(1);

  // One start for each of the choices a.wav, b.wav and a.wav again.
  EXPECT_EQ(audio.started.size(), 3u) << "choosing the same file again restarts it";
  EXPECT_EQ(soundOf(1), first);
  // Seen by the third dialog, so it is b.wav and not the a.wav picked there.
  EXPECT_EQ(dialog.initialFileNameSeen, (directory / "b.wav").string())
      << "the dialog opens on the path chosen last";
}

TEST_F(SoundSelection, RefusedFileKeepsThePreviousPathForTheNextSave) {
  const std::string previous = makeSound("good.wav");
  const std::string broken = makeSound("broken.wav");
  // The file exists and can be chosen, so the refusal comes only when its stream is made.
  audio.refusedPaths = {broken};
  dialog.choices = {previous, broken};
  controller.btnOpen_Click(4);

  controller.btnOpen_Click(4);

  // The old stream is gone although the new one failed: the channel is silent until another file
  // is chosen.
  EXPECT_EQ(controller.channels().Chan(4), 0u);
  EXPECT_EQ(window.openCaptions[4], "click here to open a file...");
  EXPECT_EQ(boxes.shown.size(), 1u);
  // The path changes only after a successful load, so the save below stores a sound that is known
  // to have worked.
  EXPECT_EQ(controller.channels().SoundFile(4), previous);
  controller.Opslaan_Click();
  EXPECT_EQ(settings.writes.back()[4], previous);
}

TEST_F(ControllerTest, ChoiceAfterAnEarlyStopLoadsThatChannelOnly) {
  // The refusal at channel 1 ends the loading, so c.wav on channel 2 is never tried.
  settings.fields = {{makeSound("a.wav"), makeSound("broken.wav"), makeSound("c.wav")}};
  audio.refusedPaths = {(directory / "broken.wav").string()};
  ASSERT_TRUE(start());
  dialog.choices = {makeSound("fixed.wav")};

  controller.btnOpen_Click(1);

  EXPECT_TRUE(playing(1));
  // The choice repairs its own channel but does not resume the loading, and the start-up still
  // counts as incomplete.
  EXPECT_EQ(controller.channels().Chan(2), 0u);
  EXPECT_FALSE(controller.initialised());
}

}  // namespace
}  // namespace vardenkol::testing
