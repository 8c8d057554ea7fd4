// What the controller tells the journal and the status line over a run.

#include <gmock/gmock.h>

#include "controller_fixture.h"
#include "core/local_time.h"
#include "core/output_watch.h"
#include "core/sensor_chatter.h"

namespace vardenkol::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

std::vector<std::string> Texts(const std::vector<JournalLine>& lines) {
  std::vector<std::string> texts;
  for (const JournalLine& line : lines) texts.push_back(line.text);
  return texts;
}

class Journalled : public ControllerTest {
 protected:
  // A run that meets each kind of event once: a refused sound, the handshake, a sensor, a
  // lost line with its box, and the stop.
  void runTheDay() {
    // Three channels take three roads: the first sound loads, the second loses its file on the
    // next line, and the third is refused by the audio library.
    settings.fields = {{makeSound("one.wav"), makeSound("gone.wav"), makeSound("bad.wav")}};
    std::filesystem::remove(directory / "gone.wav");
    audio.refusedPaths = {(directory / "bad.wav").string()};
    ASSERT_TRUE(start());  // so early an end that no test run comes
    boxes.shown.clear();

    // "Yes" is the interface's answer to the question that Timer2 sends, so this one attempt makes
    // the connection.
    port.incoming = "Yes";
    controller.Timer2_Timer();  // two seconds: 14:02:13
    events.clock += std::chrono::seconds(5);
    // A frame is an X and a byte with one bit for each sensor, the lowest for Kanaal 1. The value
    // 1 therefore starts one.wav, five seconds after the connection, at 14:02:18.
    port.incoming = "X\x01";
    tick();
    events.clock += std::chrono::seconds(7);
    port.lost = true;
    tick();
    boxes.pressOk();
    // The end of the program arrives here as an exception. It is caught so that the test can still
    // look at the journal.
    try {
      controller.Form_Unload();
    } catch (const ProgramEnded&) {
    }
  }
};

// The whole journal is compared, with priorities and in order, so a line added anywhere in the run
// has to be added here too. The missing sound of Kanaal 2 is told before Kanaal 1 is loaded, which
// shows that stored paths are checked ahead of the loading. The exit line says that the port is
// not open because the line was lost earlier in the run.
TEST_F(Journalled, EachEventOnceAtItsPriority) {
  runTheDay();
  const std::string dir = directory.string();
  const std::vector<JournalLine> expected = {
      {Priority::Info, "start in " + dir},
      {Priority::Info, "COM1 open"},
      {Priority::Info, "audio device: the default output, 48000 Hz, 8 channels"},
      {Priority::Warning,
       "Kanaal 2: the stored sound " + dir + "/gone.wav is gone; the channel stays silent"},
      {Priority::Info, "Kanaal 1: loaded " + dir + "/one.wav"},
      {Priority::Error, "Kanaal 3: refused " + dir + "/bad.wav, error code 41"},
      {Priority::Warning, "box opened: Can't play the file Error Code : 41"},
      {Priority::Info, "box closed: Can't play the file Error Code : 41"},
      {Priority::Warning,
       "start-up ended at a sound that cannot be played: the later channels and the test run "
       "stay off until a new sound is chosen for it"},
      {Priority::Info, "asking the interface (Ok?), every 3 seconds until it answers"},
      {Priority::Info, "interface found at attempt 1"},
      {Priority::Info, "sensors: Kanaal 1 active"},
      {Priority::Info, "Kanaal 1 plays one.wav on the front left speaker (sensor)"},
      {Priority::Error,
       "line lost: De verbinding met COM1 is verbroken.; looking for COM1 every 3 seconds"},
      {Priority::Warning, "box opened: De verbinding met COM1 is verbroken."},
      {Priority::Info, "box closed: De verbinding met COM1 is verbroken."},
      {Priority::Info,
       "exit 0 after the shutdown: port not open, audio library freed; reason: window closed"},
  };
  EXPECT_EQ(journal.lines, expected);
}

// The times follow from the steps of the run: connected at 14:02:13, the sensor 5 seconds later at
// 14:02:18, and the loss 7 seconds after that at 14:02:25. Plays stays at 1, since the refused
// sound ended the start-up before a test run.
TEST_F(Journalled, StatusLineTellsLinkSensorPlaysAndFailureAtTheirTimes) {
  runTheDay();
  EXPECT_EQ(journal.status,
            "link: line lost at 14:02:25; last sensor: Kanaal 1 active at 14:02:18; plays: 1; "
            "last failure: De verbinding met COM1 is verbroken. at 14:02:25");
}

TEST_F(ControllerTest, StatusLineShowsABoxThatWaitsUntilItIsClosed) {
  ASSERT_TRUE(start());
  connect();
  // The connection stands at 14:02:13, so a minute later the box opens at 14:03:13, the time that
  // the status line must keep showing.
  events.clock += std::chrono::seconds(60);
  port.lost = true;
  tick();
  EXPECT_THAT(
      journal.status,
      HasSubstr("; box waiting for OK since 14:03:13: De verbinding met COM1 is verbroken."));
  boxes.pressOk();
  EXPECT_THAT(journal.status, Not(HasSubstr("box waiting")));
}

TEST_F(ControllerTest, ALineBackIsToldAndTheLinkAskedAgain) {
  ASSERT_TRUE(start());
  connect();
  // Losing the line and finding the port gone are set apart: the first breaks the connection, the
  // second makes the attempts to open it again fail. With both set, the first round of Timer2
  // finds nothing to tell.
  port.lost = port.missing = true;
  tick();
  boxes.pressOk();
  controller.Timer2_Timer();
  EXPECT_TRUE(journal.startingWith("line back").empty()) << "not while the port is gone";

  port.lost = port.missing = false;
  events.clock += std::chrono::seconds(10);
  controller.Timer2_Timer();

  EXPECT_THAT(Texts(journal.startingWith("line back")), ElementsAre("line back: COM1 open again"));
  // One line comes from the start and one from the return. Opening the port again does not bring
  // the link back by itself: the interface has to answer anew, and as it stays silent here the
  // status line tells of no answer.
  EXPECT_EQ(journal.startingWith("asking the interface").size(), 2u) << "once each line";
  EXPECT_THAT(journal.status, HasSubstr("link: no answer from the interface since attempt 1; "));
}

TEST_F(ControllerTest, PortRefusedIsAnErrorWithItsReason) {
  // Set before the start, so that the first attempt to open the port fails. The start must succeed
  // all the same, with the program looking for the port from then on.
  port.missing = true;
  ASSERT_TRUE(start());
  EXPECT_THAT(journal.startingWith("COM1"),
              ElementsAre(JournalLine{Priority::Error,
                                      "COM1 refused: COM1 ontbreekt; looking for it "
                                      "every 3 seconds"}));
  EXPECT_THAT(journal.status, HasSubstr("link: no port (COM1 ontbreekt)"));
}

TEST_F(ControllerTest, AnInterfaceThatNeverAnswersIsToldOnceNotEveryAttempt) {
  ASSERT_TRUE(start());
  // Five attempts go unanswered and still give one line for the asking and one for the silence, so
  // an interface left off does not fill the journal.
  for (int attempt = 0; attempt < 5; ++attempt) controller.Timer2_Timer();
  EXPECT_THAT(Texts(journal.startingWith("no answer")),
              ElementsAre("no answer from the interface at attempt 1; still asking"));
  EXPECT_EQ(journal.startingWith("asking").size(), 1u);
}

TEST_F(ControllerTest, EachStartNamesWhatStartedIt) {
  settings.fields = {{makeSound("a.wav"), makeSound("b.wav")}};
  ASSERT_TRUE(start());
  // The test run takes one tick for each of the eight channels, the ones without a sound included.
  for (int step = 0; step < 8; ++step) tick();  // the test run
  // The handlers count channels from zero: 1 is the Test button of Kanaal 2, and 2 below chooses a
  // sound for Kanaal 3, which then plays at once.
  controller.Command1_Click(1);
  dialog.choices.push_back(makeSound("c.wav"));
  controller.btnOpen_Click(2);
  EXPECT_THAT(Texts(journal.startingWith("Kanaal 1 plays")),
              ElementsAre("Kanaal 1 plays a.wav on the front left speaker (test run)"));
  EXPECT_THAT(Texts(journal.startingWith("Kanaal 2 plays")),
              ElementsAre("Kanaal 2 plays b.wav on the front right speaker (test run)",
                          "Kanaal 2 plays b.wav on the front right speaker (Test button)"));
  EXPECT_THAT(Texts(journal.startingWith("Kanaal 3 plays")),
              ElementsAre("Kanaal 3 plays c.wav on the rear left speaker (choice)"));
  // Two plays come from the test run, one from the Test button and one from the choice.
  EXPECT_THAT(journal.status, HasSubstr("; plays: 4;"));
}

TEST(LocalTime, TheTimeOfDayAndTheDateAsTheStatusLineAndTheTerminalTellThem) {
  // The 999 milliseconds check that a time is cut off and not rounded up to 09:05:04; the small
  // numbers check the leading zeros.
  const auto at = LocalTime(9, 5, 3) + std::chrono::milliseconds(999);
  EXPECT_EQ(TimeOfDay(at), "09:05:03");
  EXPECT_EQ(DateAndTimeOfDay(at), "2026-12-25 09:05:03");
}

TEST(SensorChatter, AFlappingSensorGivesAFewLinesAndOneSummaryASecond) {
  FakeJournal journal;
  SensorChatter chatter(journal);
  auto now = SensorChatter::Clock::time_point{};
  // Kanaal 2 flaps every 50 ms for a second while Kanaal 1 stays active.
  for (int frame = 0; frame < 20; ++frame, now += std::chrono::milliseconds(50)) {
    chatter.frame(frame % 2 == 0 ? 0x03 : 0x01, now);
  }
  // The last frame of the loop was 0x01 as well, so this one adds nothing to the count.
  chatter.frame(0x01, now);  // repeats change nothing
  // The summary is expected here, with the full second gone by; without it the 16 changes would go
  // untold.
  chatter.flush(now);
  EXPECT_THAT(Texts(journal.lines),
              ElementsAre("sensors: Kanaal 1, Kanaal 2 active", "sensors: Kanaal 1 active",
                          "sensors: Kanaal 1, Kanaal 2 active", "sensors: Kanaal 1 active",
                          "sensors flapping: Kanaal 2 16 times more within a second; now "
                          "Kanaal 1 active"));
  EXPECT_EQ(journal.lines.back().priority, Priority::Warning);

  now += std::chrono::seconds(5);
  chatter.frame(0x00, now);
  EXPECT_EQ(journal.lines.back().text, "sensors: all free") << "a quiet sensor is told again";
}

// A healthy output to start from. The tests change single fields of it, and the channel map and
// output name return word for word in the lines they expect.
OutputReport PlayingReport() {
  OutputReport report;
  report.channels = 8;
  report.channelMap = "FL,FR,RL,RR,FC,LFE,SL,SR";
  report.deviceOpen = true;
  report.output = "PipeWire";
  return report;
}

// A library that tells how its output stands, as the test sets it, and plays nothing
// while its device is gone.
class ReportingAudio : public FakeAudio {
 public:
  using FakeAudio::FakeAudio;
  std::optional<OutputReport> outputReport() override { return report; }
  bool BASS_ChannelPlay(std::uint32_t handle, bool restart) override {
    // The device is checked first, so a play on a closed device fails without reaching the fake
    // underneath.
    return report.deviceOpen && FakeAudio::BASS_ChannelPlay(handle, restart);
  }
  OutputReport report = PlayingReport();
};

// Runs a controller of its own, because the one in the base fixture is not tied to a library whose
// report the test can set. Tests here must call real rather than controller, while the ports,
// boxes, dialog and journal of the base are shared.
class OutputGone : public ControllerTest {
 protected:
  // One fast tick, a second after the one before, so that the output is looked at.
  void tickASecondLater(const std::string& received = "") {
    // The output is looked at no more than once a second, so a tick without this step might not
    // notice a change of the report.
    events.clock += std::chrono::seconds(1);
    port.incoming = received;
    real.Timer1_Timer();
  }

  // The controller below is given this library, so it must be built first and, as members go in
  // reverse, destroyed last.
  ReportingAudio library{log};
  Controller real{directory.string(), platform(library, settings)};
};

TEST_F(OutputGone, ASensorNotPlayedIsToldOnceAChannelEachTimeTheOutputGoes) {
  real.Form_Load();  // no sounds: the test run is over in eight ticks
  for (int ticks = 0; ticks < 8; ++ticks) real.Timer1_Timer();
  // Channels 0 and 1 get a sound and channel 2 stays without one, which the frame X\x04 needs
  // later on.
  for (int channel = 0; channel < 2; ++channel) {
    dialog.choices = {makeSound("tone" + std::to_string(channel) + ".wav")};
    real.btnOpen_Click(channel);
  }
  for (int ticks = 0; ticks < 3; ++ticks) library.advance();
  port.incoming = "Yes";
  real.Timer2_Timer();

  // The next tick carries no frame, so the loss is noticed before a sensor asks for a sound.
  library.report.deviceOpen = false;
  tickASecondLater();
  tickASecondLater("X\x03");
  tickASecondLater("X\x03");  // held: no second line
  tickASecondLater("X\x04");  // no sound on channel 3: nothing to tell
  // Reads the journal afresh at each call, so the second use below also counts the lines added in
  // between.
  const auto notPlayed = [this] {
    std::vector<JournalLine> lines;
    for (const JournalLine& line : journal.lines) {
      if (line.text.find("not played") != std::string::npos) lines.push_back(line);
    }
    return lines;
  };
  // One frame set both sensors, and Kanaal 2 is told before Kanaal 1. ElementsAre holds the lines
  // to that order.
  EXPECT_THAT(
      notPlayed(),
      ElementsAre(
          JournalLine{Priority::Warning, "Kanaal 2: sensor not played: the audio output is gone"},
          JournalLine{Priority::Warning, "Kanaal 1: sensor not played: the audio output is gone"}));

  // The frame X\x04 had released sensors 1 and 2, so X\x01 is a new start for Kanaal 1 and it
  // plays.
  library.report.deviceOpen = true;
  tickASecondLater("X\x01");
  library.report.deviceOpen = false;
  tickASecondLater();
  // Sensor 1 is still held from the frame before, so just sensor 2 starts anew. That adds one line
  // to the two above, and the count becomes three.
  tickASecondLater("X\x03");
  EXPECT_EQ(
      journal.startingWith("Kanaal 1 plays tone0.wav on the front left speaker (sensor)").size(),
      1u)
      << "played while the output was back";
  EXPECT_EQ(notPlayed().size(), 3u) << "Kanaal 2 told again once the output is gone again";
}

TEST(OutputWatch, TellsTheDeviceItsLossAndReturnAndUnderrunsAtMostOnceAMinute) {
  using namespace std::chrono_literals;
  FakeJournal journal;
  CallLog log;
  ReportingAudio audio(log);
  OutputWatch watch(journal);
  auto now = OutputWatch::Clock::time_point{} + 1h;
  // Opening tells nothing yet; the description of the device waits for the first look that is at
  // least a second later.
  watch.opened(audio, now);
  EXPECT_TRUE(journal.lines.empty()) << "told once the output's thread runs";

  struct Step {
    std::chrono::milliseconds after;
    bool deviceOpen;
    std::uint64_t underruns;
    OutputWatch::Change change;
    std::vector<std::string> newLines;
  };
  // The steps add up on one clock. The first look, after 1.1 seconds, describes the device and
  // tells 3 underruns. The rises to 5 and 9 fall within the next minute and are held back, while
  // the loss and the return of the device are told at once. When the minute is over one line
  // catches up: 9 since start, and 9 - 3 = 6 since the last count.
  const Step steps[] = {
      {500ms, true, 0, OutputWatch::Change::None, {}},  // not a second yet
      {600ms,
       true,
       3,
       OutputWatch::Change::None,
       {"audio device: the default output through PipeWire, 8 channels "
        "(FL,FR,RL,RR,FC,LFE,SL,SR)",
        "real-time scheduling not granted: the audio output runs at normal priority",
        "underruns: 3 since start, 3 since the last count"}},
      {1s,
       false,
       5,
       OutputWatch::Change::Lost,
       {"sound server lost: the audio device is gone; looking for it again about once a "
        "second"}},
      {1s, false, 9, OutputWatch::Change::None, {}},
      {1s,
       true,
       9,
       OutputWatch::Change::Back,
       {"sound server back: the audio device plays again through PipeWire "
        "(FL,FR,RL,RR,FC,LFE,SL,SR)"}},
      {60s,
       true,
       9,
       OutputWatch::Change::None,
       {"underruns: 9 since start, 6 since the last count"}},
      {60s, true, 9, OutputWatch::Change::None, {}},  // no change, no line
  };
  for (const Step& step : steps) {
    // Remembers where the journal ended, so that a step is compared with its own lines alone.
    const std::size_t before = journal.lines.size();
    now += step.after;
    audio.report.deviceOpen = step.deviceOpen;
    audio.report.underruns = step.underruns;
    EXPECT_EQ(watch.look(audio, now), step.change);
    const std::vector<JournalLine> added(journal.lines.begin() + before, journal.lines.end());
    EXPECT_EQ(Texts(added), step.newLines);
  }
  EXPECT_EQ(journal.startingWith("sound server lost")[0].priority, Priority::Error);
  EXPECT_EQ(journal.startingWith("underruns")[0].priority, Priority::Warning);
}

// A watch past its first look, which describes the device.
class WatchedOutput : public ::testing::Test {
 protected:
  // The first look tells the device's description, which is cleared away so that tests see just
  // what follows. A report field that should count as the starting state has to be set before this
  // call.
  void describe() {
    watch.opened(audio, now);
    now += std::chrono::seconds(1);
    watch.look(audio, now);
    journal.lines.clear();
  }

  FakeJournal journal;
  CallLog log;
  // Audio takes the log and the watch takes the journal, so those two must be declared above them.
  ReportingAudio audio{log};
  OutputWatch watch{journal};
  OutputWatch::Clock::time_point now = OutputWatch::Clock::time_point{} + std::chrono::hours(1);
};

// The library counts its losses: one that came back before the next look is told too, and
// one soon after another waits for a count.
TEST_F(WatchedOutput, TellsEveryLossAndReturnInOrderAndLossesSoonAfterOneAsACount) {
  using namespace std::chrono_literals;
  describe();

  const std::string lost =
      "sound server lost: the audio device is gone; looking for it again about once a second";
  const std::string back =
      "sound server back: the audio device plays again through PipeWire "
      "(FL,FR,RL,RR,FC,LFE,SL,SR)";
  struct Step {
    std::chrono::seconds after;
    std::uint64_t devicesLost;
    bool deviceOpen;
    OutputWatch::Change change;
    std::vector<std::string> newLines;
  };
  // The change is returned at the look itself, even when its line is held back. The loss in the
  // third step comes 21 seconds after the first and is counted along with the one after it. At the
  // fifth step 62 seconds have passed, so both are told together: 2 since the last count, 3 since
  // start. In the seventh the count rises while the device is closed, which means that it came
  // back and went again between two looks; that return is told, and the new loss waits for the
  // minute.
  const Step steps[] = {
      {1s, 1, true, OutputWatch::Change::Back, {lost, back}},  // both between two looks
      {1s, 1, true, OutputWatch::Change::None, {}},
      {20s, 2, false, OutputWatch::Change::Lost, {}},  // within the minute: counted
      {1s, 3, true, OutputWatch::Change::Back, {}},
      {40s,
       3,
       true,
       OutputWatch::Change::None,
       {lost + " (2 times since the last count, 3 since start)",
        back + " (2 times since the last count)"}},
      {60s, 4, false, OutputWatch::Change::Lost, {lost}},  // a quiet minute: at once
      // The return of a told loss is told at once; the loss that followed it waits.
      {1s, 5, false, OutputWatch::Change::Lost, {back}},
      {60s, 5, true, OutputWatch::Change::Back, {lost, back}},
      {60s, 5, true, OutputWatch::Change::None, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.devicesLost);
    const std::size_t before = journal.lines.size();
    now += step.after;
    audio.report.devicesLost = step.devicesLost;
    audio.report.deviceOpen = step.deviceOpen;
    EXPECT_EQ(watch.look(audio, now), step.change);
    const std::vector<JournalLine> added(journal.lines.begin() + before, journal.lines.end());
    EXPECT_EQ(Texts(added), step.newLines);
  }
}

TEST_F(WatchedOutput, TellsStretchesWithoutRequestsAtMostOnceAMinute) {
  using namespace std::chrono_literals;
  describe();

  struct Step {
    std::chrono::seconds after;
    std::uint64_t stalls;
    std::uint32_t lastStallMs;
    std::uint64_t silentReopens;
    std::vector<JournalLine> newLines;
  };
  // 10340 ms is told as 10.3 s. The second stall comes a second later and waits. A minute on, the
  // total of 4 less the 1 already told gives 3 times, with the length of the latest stall, 2050
  // ms, as 2.0 s. The reopen count has risen since the last line, which makes that line an error
  // and adds the words about opening the output again.
  const Step steps[] = {
      {1s,
       1,
       10340,
       0,  // a frozen server, back
       {{Priority::Warning,
         "the sound server does not take sound: no frames asked for in 10.3 s"}}},
      {1s, 2, 2000, 1, {}},  // within the minute: counted, told later
      {60s,
       4,
       2050,
       2,
       {{Priority::Error,
         "the sound server does not take sound: no frames asked for in 2.0 s while a channel "
         "played; the audio output is opened again (3 times since the last count)"}}},
      {60s, 4, 2050, 2, {}},
  };
  for (const Step& step : steps) {
    const std::size_t before = journal.lines.size();
    now += step.after;
    audio.report.stalls = step.stalls;
    audio.report.lastStallMs = step.lastStallMs;
    audio.report.silentReopens = step.silentReopens;
    watch.look(audio, now);
    EXPECT_EQ(std::vector<JournalLine>(journal.lines.begin() + before, journal.lines.end()),
              step.newLines);
  }
}

TEST_F(WatchedOutput, FollowsTheSinkTheOutputIsMovedTo) {
  using namespace std::chrono_literals;
  // Set before the first look, so that the 7.1 default sink is the known starting point and the
  // steps below tell just the moves away from it.
  audio.report.followsSinks = true;
  audio.report.sink = "speakers";
  audio.report.sinkSevenOne = true;
  audio.report.sinkDefault = true;
  describe();

  struct Step {
    std::string sink;
    bool sevenOne;
    bool isDefault;
    OutputWatch::Change change;
    std::vector<JournalLine> newLines;
  };
  // An empty sink name is a moment between two sinks and changes nothing. The last step reports
  // the same state as the first, but gets other words because it follows a sink without the 7.1
  // speakers. Staying on stereo for a second look is not told again.
  const Step steps[] = {
      {"speakers",
       true,
       false,
       OutputWatch::Change::None,
       {{Priority::Info,
         "audio output: plays on the 7.1 sink speakers rather than on the sound "
         "server's default sink"}}},
      {"", false, false, OutputWatch::Change::None, {}},  // between two sinks
      {"stereo",
       false,
       true,
       OutputWatch::Change::FewSpeakers,
       {{Priority::Warning,
         "audio output: the sound plays on the sound server's sink stereo, which lacks the 7.1 "
         "speakers: the server mixes the eight channels into its own; back on a 7.1 sink as "
         "soon as one is there"}}},
      {"stereo", false, true, OutputWatch::Change::None, {}},
      {"speakers",
       true,
       false,
       OutputWatch::Change::None,
       {{Priority::Info, "audio output: back on the 7.1 sink speakers"}}},
  };
  for (const Step& step : steps) {
    const std::size_t before = journal.lines.size();
    now += 1s;
    audio.report.sink = step.sink;
    audio.report.sinkSevenOne = step.sevenOne;
    audio.report.sinkDefault = step.isDefault;
    EXPECT_EQ(watch.look(audio, now), step.change) << step.sink;
    EXPECT_EQ(std::vector<JournalLine>(journal.lines.begin() + before, journal.lines.end()),
              step.newLines);
  }
  // The last step went back to speakers, yet the words still name stereo: the warning is kept from
  // the latest sink that lacked the 7.1 speakers.
  EXPECT_EQ(watch.sinkWarning(), "sink stereo lacks the 7.1 speakers");

  // Where the system has short words for the fix (Windows's speaker setting), both name them.
  const std::string fix = "set Sound > Playback > Configure > 7.1 Surround";
  audio.report.sevenOneFix = fix;
  audio.report.sink = "stereo";
  audio.report.sinkSevenOne = false;
  now += 1s;
  EXPECT_EQ(watch.look(audio, now), OutputWatch::Change::FewSpeakers);
  // The fix comes after a colon at the very end of the line, so the text without a fix stays the
  // same up to that point.
  EXPECT_TRUE(journal.lines.back().text.ends_with("as soon as one is there: " + fix))
      << journal.lines.back().text;
  EXPECT_EQ(watch.sinkWarning(), "sink stereo lacks the 7.1 speakers: " + fix);
}

TEST(OutputWatch, TellsTheDevicePeriodWhereTheLibraryKnowsIt) {
  using namespace std::chrono_literals;
  struct Case {
    std::uint32_t frames;
    bool smallest;
    std::vector<std::string> periodLines;
  };
  // A period of 0 frames means that the library does not know it, and no line is told. The flag
  // decides the wording for the other two.
  const Case cases[] = {
      {0, false, {}},
      {128,
       true,
       {"audio output: a device period of 128 frames, the smallest the system's shared-mode "
        "engine offers"}},
      {480,
       false,
       {"audio output: a device period of 480 frames, the shared-mode engine's default (no "
        "smaller one offered)"}},
  };
  for (const Case& case_ : cases) {
    FakeJournal journal;
    CallLog log;
    ReportingAudio audio(log);
    audio.report.devicePeriodFrames = case_.frames;
    audio.report.smallestPeriod = case_.smallest;
    OutputWatch watch(journal);
    auto now = OutputWatch::Clock::time_point{} + 1h;
    watch.opened(audio, now);
    // A full second after the opening, so that this is the first look, in which the period is
    // told.
    watch.look(audio, now + 1s);
    // Filtered by its opening words, because the same look also describes the device itself.
    EXPECT_EQ(Texts(journal.startingWith("audio output: a device period")), case_.periodLines);
  }
}

}  // namespace
}  // namespace vardenkol::testing
