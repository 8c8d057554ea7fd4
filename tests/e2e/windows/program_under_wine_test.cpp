// The Windows program end to end under wine: the real vardenkol-audio-control.exe in a
// program directory of its own with bass.dll, heard at a private PulseAudio server's 7.1
// sink, the interface box on a pseudo-terminal that the wine prefix names COM1, and its
// windows read and pressed by window_driver.exe on an X display of the prefix's own. One
// wine session (one prefix) serves the suite and starts the program once per case.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "box_driver.h"
#include "child_process.h"
#include "com_one_box.h"
#include "core/colour.h"
#include "file_bytes.h"
#include "layout/window_layout.h"
#include "pulse_server.h"
#include "sink_recording.h"
#include "status_texts.h"
#include "suite_session.h"
#include "temporary_directory.h"
#include "tones.h"
#include "wait_until.h"
#include "window_driver_session.h"
#include "windows_program_directory.h"
#include "wine_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using e2e::HeardSound;
using test_windows::WindowsProgramDirectory;

// The box answers every "Ok?" after 4 s, so that the program asks twice before it hears.
constexpr auto kAnswerDelay = 4000ms;
constexpr double kSoundSeconds = 0.5;
// A sound ends at a tenth of a second of silence on its speaker, so that a dropout on wine's
// way to the sink splits none (the sink_dropouts benchmark counts those); the sounds these
// tests tell apart stand on different speakers or further apart.
constexpr std::size_t kEndingSilence = e2e::kSinkRate / 10;

using test_windows::backslashed_path;
using test_windows::in_ansi_code_page;

// An open button's caption: the whole name, or where the button is too narrow for it, its end
// after an ellipsis, which tells the channels' sounds apart.
bool ShowsName(const std::string& caption, const std::string& name) {
  const std::string ellipsis = "\u2026";
  if (caption == name) return true;
  const std::string end = caption.substr(std::min(caption.size(), ellipsis.size()));
  return caption.starts_with(ellipsis) && end.size() * 4 >= name.size() * 3 && name.ends_with(end);
}

std::string Unescaped(const std::string& text) {
  std::string plain;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\\' || at + 1 == text.size()) {
      plain += text[at];
      continue;
    }
    const char escaped = text[++at];
    plain += escaped == 'r' ? '\r' : escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
  }
  return plain;
}

struct ShownBox {
  std::string icon;
  std::string caption;
  std::string text;
};

class ProgramUnderWine : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    suite.begin([](test_pulse::PulseServer& server) {
      line = std::make_unique<test_windows::ComOneBox>(kAnswerDelay);
      return std::make_unique<test_windows::WindowDriverSession>(server, *line);
    });
  }
  static void TearDownTestSuite() {
    suite.end();
    line.reset();
  }

  void SetUp() override {
    suite.require();
    if (suite.started() && !line->pluggedIn())
      line->plugIn();  // after a case that failed unplugged
  }
  // The next case starts on a display without this one's windows.
  void TearDown() override {
    if (suite.started() && ask("exit 0") == "exit running") {
      ask("close");
      ask("exit 10000");
    }
  }

  static test_pulse::PulseServer& server() { return suite.server(); }
  static e2e::BoxDriver& box() { return line->box(); }

  static std::string ask(const std::string& command,
                         std::chrono::milliseconds patience = std::chrono::seconds(40)) {
    return suite.session().ask(command, patience);
  }
  // The answer's words after the command's name.
  static std::string answerOf(const std::string& command) {
    const std::string answer = ask(command);
    const auto space = answer.find(' ');
    return space == std::string::npos ? "" : answer.substr(space + 1);
  }

  void start(const WindowsProgramDirectory& directory) {
    const std::string started = answerOf("start " + directory.exe());
    ASSERT_NE(started.substr(0, 2), "0 ") << "not started, error " << started;
  }
  void startShown(const WindowsProgramDirectory& directory) {
    start(directory);
    ASSERT_EQ(answerOf("window 30000"), "visible");
  }
  std::optional<ShownBox> waitForBox(std::chrono::milliseconds patience) {
    const std::string answer = answerOf("box " + std::to_string(patience.count()));
    const auto first = answer.find('\t');
    if (first == std::string::npos) return std::nullopt;  // "box none": no box
    const auto second = answer.find('\t', first + 1);
    return ShownBox{answer.substr(0, first),
                    Unescaped(answer.substr(first + 1, second - first - 1)),
                    Unescaped(answer.substr(second + 1))};
  }
  std::string text(const std::string& control) { return Unescaped(answerOf("text " + control)); }
  std::string colour(const std::string& control) { return answerOf("colour " + control); }
  // Whether the control shows `expected` within `patience`.
  bool shows(const std::string& control, vardenkol::Colour expected,
             std::chrono::milliseconds patience = 10s) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%06x", expected);
    return test_support::WaitUntil([&] { return colour(control) == hex; }, patience, 10ms);
  }
  bool everySquareShows(vardenkol::Colour expected) {
    for (int channel = 0; channel < e2e::kChannels; ++channel)
      if (!shows(square(channel), expected)) return false;
    return true;
  }
  static std::string square(int channel) { return "Sensor(" + std::to_string(channel) + ")"; }

  // Every text the status line shows until it reads `last`, each once in its turn.
  std::vector<std::string> statusTextsUntil(const std::string& last,
                                            std::chrono::milliseconds patience) {
    std::vector<std::string> seen;
    (void)test_support::WaitUntil(
        [&] {
          const std::string now = text("Status");
          if (seen.empty() || seen.back() != now) seen.push_back(now);
          return now == last;
        },
        patience, 20ms);
    return seen;
  }

  static test_windows::SuiteSession suite;
  static std::unique_ptr<test_windows::ComOneBox> line;
};

test_windows::SuiteSession ProgramUnderWine::suite;
std::unique_ptr<test_windows::ComOneBox> ProgramUnderWine::line;

struct FatalStart {
  const char* name;
  const char* bassDll;  // the bytes in bass.dll's place: nullptr for no file, "" for the library
  bool withoutServer;   // no sound server, and so no device at all
  ShownBox box;
};

TEST_F(ProgramUnderWine, EachFatalStartUpCheckShowsItsBoxThenEndsWithoutAWindow) {
  const FatalStart starts[] = {
      {"NoLibrary", nullptr, false, {"error", "BASS.DLL", "BASS.DLL does not exists"}},
      {"NoLibraryInside",
       "not a library\r\n",
       false,
       {"none", "Incorrect BASS.DLL", "BASS version 2.1 was not loaded"}},
      {"NoDevice",
       "",
       true,
       {"exclamation", "Error", "Can't initialize device\r\n\r\nError Code : "}},
  };
  for (const FatalStart& fatal : starts) {
    SCOPED_TRACE(fatal.name);
    WindowsProgramDirectory directory;
    if (fatal.bassDll == nullptr) {
      fs::remove(directory.path() / "bass.dll");
    } else if (*fatal.bassDll != '\0') {
      test_support::WriteBytes(directory.path() / "bass.dll", fatal.bassDll);
    }
    if (fatal.withoutServer) server().stop();
    start(directory);
    const std::optional<ShownBox> shown = waitForBox(30s);
    if (fatal.withoutServer) server().start();
    ASSERT_TRUE(shown) << "no box; the main window: " << answerOf("window 0");
    EXPECT_EQ(shown->icon, fatal.box.icon);
    EXPECT_EQ(shown->caption, fatal.box.caption);
    if (fatal.withoutServer) {
      // The library's code follows, a number of its own.
      ASSERT_EQ(shown->text.rfind(fatal.box.text, 0), 0u) << shown->text;
      const std::string code = shown->text.substr(fatal.box.text.size());
      EXPECT_FALSE(code.empty());
      EXPECT_EQ(code.find_first_not_of("-0123456789"), std::string::npos) << code;
    } else {
      EXPECT_EQ(shown->text, fatal.box.text);
    }
    EXPECT_NE(answerOf("window 0"), "visible");
    EXPECT_EQ(answerOf("exit 0"), "running") << "ended before OK";
    ASSERT_EQ(answerOf("ok"), "1");
    EXPECT_EQ(answerOf("exit 10000"), "1");
  }
}

TEST_F(ProgramUnderWine, AsksUntilTheInterfaceAnswersThenConfirmsOnceAndTellsEachStage) {
  WindowsProgramDirectory directory;
  const std::size_t before = box().receptions().size();
  startShown(directory);
  const std::vector<std::string> texts = statusTextsUntil(vardenkol::testing::kFound, 30s);
  const std::vector<std::string> stages = {
      vardenkol::testing::kChecking, vardenkol::testing::kNoAnswer, vardenkol::testing::kChecking,
      vardenkol::testing::kFound};
  ASSERT_GE(texts.size(), stages.size());
  EXPECT_EQ(std::vector(texts.end() - static_cast<long>(stages.size()), texts.end()), stages);
  // Before the first question, only the text the window opened with.
  if (texts.size() > stages.size()) {
    EXPECT_EQ(texts.size(), stages.size() + 1);
    EXPECT_EQ(texts.front(), "Verbinding met de externe interface controleren...");
  }
  // Nothing more once confirmed, even after the next slow tick.
  std::this_thread::sleep_for(3500ms);

  std::string heard;
  std::vector<e2e::Clock::time_point> arrived;  // when each byte did
  const auto receptions = box().receptions();
  for (std::size_t at = before; at < receptions.size(); ++at) {
    heard += receptions[at].bytes;
    arrived.insert(arrived.end(), receptions[at].bytes.size(), receptions[at].at);
  }
  ASSERT_EQ(heard, "Ok?Ok?Ok!");
  // A question every 3 s; the confirmation after the 2 s wait of the attempt that heard.
  const auto between = [&](std::size_t from, std::size_t to) {
    return arrived[3 * to + 2] - arrived[3 * from + 2];
  };
  EXPECT_GT(between(0, 1), 2500ms);
  EXPECT_LT(between(0, 1), 4500ms);
  EXPECT_GT(between(1, 2), 1900ms);
  EXPECT_LT(between(1, 2), 3500ms);
  EXPECT_TRUE(everySquareShows(vardenkol::kGreen));
}

TEST_F(ProgramUnderWine, StartUpPlaysEveryChannelInTurnOnItsOwnSpeaker) {
  WindowsProgramDirectory directory;
  directory.writeSounds(kSoundSeconds);
  test_pulse::SinkRecording recording(server());
  startShown(directory);
  const std::vector<HeardSound> sounds = e2e::WaitForSounds(recording, 8, 30s, kEndingSilence);
  ASSERT_EQ(sounds.size(), 8u) << e2e::Describe(sounds);
  for (int channel = 0; channel < e2e::kChannels; ++channel) {
    const HeardSound& sound = sounds[static_cast<std::size_t>(channel)];
    EXPECT_EQ(sound.channel, channel) << e2e::Describe(sounds);
    EXPECT_EQ(sound.sinkChannel, e2e::SinkChannelOf(channel)) << e2e::Describe(sounds);
    if (channel > 0) {
      // Each starts once the one before has ended, soon after: a tick, and whatever the
      // way to the sink varies by under load.
      const HeardSound& before = sounds[static_cast<std::size_t>(channel) - 1];
      EXPECT_GE(sound.start, before.end) << e2e::Describe(sounds);
      EXPECT_LT(sound.start, before.end + e2e::kSinkRate / 2) << e2e::Describe(sounds);
    }
  }
}

TEST_F(ProgramUnderWine, AFrameAndATestButtonPlayTheirChannelsAndTheSquaresFollow) {
  WindowsProgramDirectory directory;
  directory.writeSounds(kSoundSeconds);
  startShown(directory);
  ASSERT_EQ(statusTextsUntil(vardenkol::testing::kFound, 30s).back(), vardenkol::testing::kFound);
  // The test run has played by now, and every square is green.
  ASSERT_TRUE(everySquareShows(vardenkol::kGreen));

  test_pulse::SinkRecording recording(server());
  // Kanaal 1 and Kanaal 3 active: their squares magenta while they play, the others green.
  const std::optional<e2e::Clock::time_point> sent = box().sendMask(0x05);
  ASSERT_TRUE(sent);
  EXPECT_TRUE(shows(square(0), vardenkol::kMagenta));
  EXPECT_TRUE(shows(square(2), vardenkol::kMagenta));
  for (const int free : {1, 3, 4, 5, 6, 7}) EXPECT_TRUE(shows(square(free), vardenkol::kGreen));
  ASSERT_TRUE(box().sendMask(0x00));
  std::vector<HeardSound> fromFrame = e2e::WaitForSounds(recording, 2, 20s, kEndingSilence);
  // What the sink still held from before the frame is not its.
  std::erase_if(fromFrame,
                [&](const HeardSound& sound) { return sound.start < recording.frame_at(*sent); });
  for (const int active : {0, 2}) {
    EXPECT_TRUE(std::any_of(fromFrame.begin(), fromFrame.end(), [&](const HeardSound& sound) {
      return sound.channel == active;
    })) << e2e::Describe(fromFrame);
  }
  for (const HeardSound& sound : fromFrame) {
    EXPECT_TRUE(sound.channel == 0 || sound.channel == 2) << e2e::Describe(fromFrame);
    EXPECT_EQ(sound.sinkChannel, e2e::SinkChannelOf(sound.channel)) << e2e::Describe(fromFrame);
  }
  EXPECT_TRUE(everySquareShows(vardenkol::kGreen));

  // Kanaal 4's Test button: its square cyan while it plays, then green again.
  const std::size_t heardBefore = e2e::FindSounds(recording.frames(), kEndingSilence).size();
  ASSERT_EQ(answerOf("click Command1(3)"), "1");
  EXPECT_TRUE(shows(square(3), vardenkol::kCyan));
  const std::vector<HeardSound> all =
      e2e::WaitForSounds(recording, heardBefore + 1, 20s, kEndingSilence);
  ASSERT_EQ(all.size(), heardBefore + 1) << e2e::Describe(all);
  EXPECT_EQ(all.back().channel, 3) << e2e::Describe(all);
  EXPECT_EQ(all.back().sinkChannel, e2e::SinkChannelOf(3)) << e2e::Describe(all);
  EXPECT_TRUE(shows(square(3), vardenkol::kGreen));
}

TEST_F(ProgramUnderWine, TheSaveWritesEachPathInTheAnsiCodePageAndTheNextStartLoadsThem) {
  WindowsProgramDirectory directory("vardenkol-wine-é");
  std::vector<std::string> names;
  for (int channel = 0; channel < e2e::kChannels; ++channel)
    names.push_back("kanaal" + std::to_string(channel + 1) + "-é.wav");
  names[3].clear();  // a stored sound that is gone: dropped, and saved as a space
  std::string expected = directory.writeSounds(names, kSoundSeconds);
  const std::string missing = in_ansi_code_page(backslashed_path(directory.path() / "missing.wav"));
  expected.replace(expected.find(missing), missing.size(), " ");
  const std::string written = test_support::ReadBytes(directory.settings());

  startShown(directory);
  ASSERT_EQ(answerOf("click Opslaan"), "1");
  ASSERT_TRUE(test_support::WaitUntil(
      [&] { return test_support::ReadBytes(directory.settings()) != written; }, 10s, 20ms));
  EXPECT_EQ(test_support::ReadBytes(directory.settings()), expected);
  ask("close");
  ASSERT_EQ(answerOf("exit 10000"), "0");

  startShown(directory);
  for (int channel = 0; channel < e2e::kChannels; ++channel) {
    const std::string caption = channel == 3 ? "Open nieuw geluid..." : names[channel];
    EXPECT_TRUE(test_support::WaitUntil(
        [&] { return ShowsName(text("btnOpen(" + std::to_string(channel) + ")"), caption); }, 10s,
        20ms))
        << caption;
  }
}

TEST_F(ProgramUnderWine, EveryControlStandsAtItsPlaceInAWindowOfFixedSize) {
  WindowsProgramDirectory directory;
  startShown(directory);
  EXPECT_EQ(answerOf("client"), "512 457 0 0");  // neither resizable nor maximisable

  std::istringstream places(answerOf("places"));
  const auto& controls = vardenkol::layout::Speakers().controls;
  for (const auto& control : controls) {
    std::string entry;
    std::getline(places, entry, ';');
    std::istringstream words(entry);
    std::string name;
    int left = 0, top = 0, width = 0, height = 0;
    words >> name >> left >> top >> width >> height;
    ASSERT_EQ(name, control.name) << entry;
    // The layout's places are within the parent frame.
    vardenkol::layout::Rect expected = vardenkol::layout::Pixels(control.twips);
    if (control.parent != vardenkol::layout::kNoParent) {
      const auto parent = vardenkol::layout::Pixels(controls[control.parent].twips);
      expected.left += parent.left;
      expected.top += parent.top;
    }
    EXPECT_NEAR(left, expected.left, 1) << entry;
    EXPECT_NEAR(top, expected.top, 1) << entry;
    EXPECT_NEAR(width, expected.width, 1) << entry;
    EXPECT_NEAR(height, expected.height, 1) << entry;
  }
  // The session's end runs the shutdown as a close does.
  ask("endsession");
  EXPECT_EQ(answerOf("exit 10000"), "0");
}

// What an installer unpacks, started with nothing else in place: the guide's first start,
// whose test run names each speaker from the zip's own sounds.
TEST_F(ProgramUnderWine, TheZipsProgramStartsAndItsTestRunWalksTheSpeakers) {
  ASSERT_TRUE(fs::exists(VARDENKOL_WINDOWS_ZIP))
      << VARDENKOL_WINDOWS_ZIP << " is missing: scripts/package-windows makes it";
  const test_support::TemporaryDirectory unpacked("vardenkol-zip");
  test_support::ChildProcess unzip(
      {"unzip", "-q", VARDENKOL_WINDOWS_ZIP, "-d", unpacked.path().string()}, {}, {});
  ASSERT_EQ(unzip.stop(0, 30s), 0);
  const fs::path folder = unpacked.path() / "Vardenkol Audio Control";

  test_pulse::SinkRecording recording(server());
  ASSERT_NE(answerOf("start " + backslashed_path(folder / WindowsProgramDirectory::kProgram))
                .substr(0, 2),
            "0 ");
  ASSERT_EQ(answerOf("window 30000"), "visible");
  EXPECT_PRED2(ShowsName, text("btnOpen(0)"), "kanaal-1-voor-links.wav");
  // Too long for its button under wine's font: shown by its end.
  EXPECT_PRED2(ShowsName, text("btnOpen(7)"), "kanaal-8-zijkant-links.wav");
  EXPECT_NE(text("btnOpen(7)"), "kanaal-8-zijkant-links.wav");

  const std::vector<std::size_t> speakers = e2e::SpeakersFirstHeard(recording, 60s, kEndingSilence);
  ASSERT_EQ(speakers.size(), static_cast<std::size_t>(e2e::kChannels)) << "speakers heard";
  for (int channel = 0; channel < e2e::kChannels; ++channel) {
    EXPECT_EQ(speakers[static_cast<std::size_t>(channel)], e2e::SinkChannelOf(channel));
  }
}

struct Failure {
  const char* command;  // what the driver does to the window's process
  std::chrono::milliseconds patience;
  const char* told;  // the watcher's line
};

// The program runs under its watcher: a crash and a hang each bring a new window, and the
// closed window ends the watcher too, so that nothing starts it again.
TEST_F(ProgramUnderWine, ACrashOrAHangBringsTheWindowBackAndAClosedWindowStaysClosed) {
  const Failure failures[] = {
      {"crash", 20s,
       "error: watcher: the program ended by an access violation (exit code 0xC0000005); "
       "starting it again in 3 s"},
      // The watcher waits 30 s for an answer before it ends the program.
      {"hang", 60s,
       "error: watcher: the program's window answered no message for 30 s: ended; starting it "
       "again in 3 s"},
  };
  WindowsProgramDirectory directory;
  startShown(directory);
  for (const Failure& failure : failures) {
    SCOPED_TRACE(failure.command);
    const std::string before = answerOf("owner");
    ASSERT_EQ(answerOf(failure.command), before);
    const auto failed = std::chrono::steady_clock::now();
    std::string after;
    ASSERT_TRUE(test_support::WaitUntil(
        [&] {
          after = answerOf("owner");
          return after != before && after != "" &&
                 after.find_first_not_of("0123456789") == std::string::npos;
        },
        failure.patience, 50ms))
        << "no new window";
    ASSERT_EQ(answerOf("window 30000"), "visible");
    std::printf("%s: the new program's window %.1f s after it\n", failure.command,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - failed).count());
    EXPECT_NE(directory.journal().find(failure.told), std::string::npos) << directory.journal();
  }
  ASSERT_EQ(answerOf("close"), "1");
  EXPECT_EQ(answerOf("exit 10000"), "0");
  std::this_thread::sleep_for(5s);
  EXPECT_EQ(answerOf("windows"), "0");
}

TEST_F(ProgramUnderWine, ASecondStartLeavesTheOneWindowThatRuns) {
  WindowsProgramDirectory directory;
  startShown(directory);
  const std::string running = answerOf("owner");
  EXPECT_EQ(answerOf("again 20000 " + directory.exe()), "0");
  EXPECT_EQ(answerOf("windows"), "1");
  EXPECT_EQ(answerOf("owner"), running);
  EXPECT_TRUE(test_support::WaitUntil(
      [&] {
        return directory.journal().find(
                   "warning: second start: this installation runs already, its window brought "
                   "to the front; this copy ends") != std::string::npos;
      },
      5s, 100ms))
      << directory.journal();
}

// What Explorer, the taskbar and Task Manager show of the program.
TEST_F(ProgramUnderWine, TheProgramCarriesItsNameVersionAndIcon) {
  WindowsProgramDirectory directory;
  EXPECT_EQ(answerOf("resources " + directory.exe()),
            std::string("Vardenkol Audio Control\t") + VARDENKOL_VERSION + "\t1");
}

// What staff read the next morning: the night's events in the order they came, in one
// file per day beside the program that the watcher and the program both write.
TEST_F(ProgramUnderWine, TheJournalFileHoldsANightsEventsInTheirOrder) {
  WindowsProgramDirectory directory;
  directory.writeSounds(kSoundSeconds);
  startShown(directory);
  ASSERT_EQ(statusTextsUntil(vardenkol::testing::kFound, 30s).back(), vardenkol::testing::kFound);
  line->unplug();
  ASSERT_TRUE(waitForBox(10s)) << "no line box";
  line->plugIn();
  ASSERT_EQ(statusTextsUntil(vardenkol::testing::kFound, 30s).back(), vardenkol::testing::kFound);
  server().stop();
  std::this_thread::sleep_for(3s);
  server().start();
  EXPECT_TRUE(test_support::WaitUntil(
      [&] { return directory.journal().find("sound server back") != std::string::npos; }, 20s,
      200ms))
      << directory.journal();
  const std::string crashed = answerOf("owner");
  ASSERT_EQ(answerOf("crash"), crashed);
  ASSERT_TRUE(test_support::WaitUntil(
      [&] {
        const std::string now = answerOf("owner");
        return now != crashed && now.find_first_not_of("0123456789") == std::string::npos;
      },
      20s, 50ms));
  ASSERT_EQ(answerOf("window 30000"), "visible");
  ASSERT_EQ(answerOf("close"), "1");
  ASSERT_EQ(answerOf("exit 10000"), "0");

  const std::string journal = directory.journal();
  EXPECT_EQ(journal.rfind("\xEF\xBB\xBF", 0), 0u) << "not marked as UTF-8";
  for (std::size_t end = journal.find('\n'); end != std::string::npos;
       end = journal.find('\n', end + 1)) {
    ASSERT_TRUE(end > 0 && journal[end - 1] == '\r') << "a line without CR LF: " << journal;
  }
  const std::vector<std::string> night = {
      "watcher: the program started, process",
      "start in ",
      "line lost: ",
      "line back: ",
      "sound server lost",
      "sound server back",
      "error: watcher: the program ended by an access violation (exit code 0xC0000005); "
      "starting it again in 3 s",
      "watcher: the program started, process",
      "start in ",
      "exit 0 after the shutdown",
      "watcher: the program ended by itself, exit code 0; the watcher ends with it",
  };
  std::size_t at = 0;
  for (const std::string& event : night) {
    at = journal.find(event, at);
    ASSERT_NE(at, std::string::npos) << "\"" << event << "\" not next in:\n" << journal;
  }
}

TEST_F(ProgramUnderWine, ALostLineIsToldByOneBoxAndTheProgramGoesOnWithoutIt) {
  WindowsProgramDirectory directory;
  directory.writeSounds(kSoundSeconds);
  startShown(directory);
  ASSERT_EQ(statusTextsUntil(vardenkol::testing::kFound, 30s).back(), vardenkol::testing::kFound);
  line->unplug();

  const std::optional<ShownBox> shown = waitForBox(10s);
  ASSERT_TRUE(shown) << "no box";
  EXPECT_EQ(shown->icon, "none");
  EXPECT_EQ(shown->caption, "Vardenkol Audio Control");
  EXPECT_FALSE(shown->text.empty());
  ASSERT_EQ(answerOf("ok"), "1");
  EXPECT_EQ(text("Status"), vardenkol::testing::kPortFailed);
  EXPECT_TRUE(everySquareShows(vardenkol::kRed));
  // No second box, however long the line stays away, and nothing else plays.
  test_pulse::SinkRecording recording(server());
  EXPECT_FALSE(waitForBox(7s)) << "a second box";
  EXPECT_EQ(answerOf("exit 0"), "running");
  EXPECT_TRUE(e2e::FindSounds(recording.frames()).empty());
}

TEST_F(ProgramUnderWine, TheLineBoxGoesByItselfOnceTheLineIsBackAndTheInterfaceAnswers) {
  WindowsProgramDirectory directory;
  startShown(directory);
  ASSERT_EQ(statusTextsUntil(vardenkol::testing::kFound, 30s).back(), vardenkol::testing::kFound);
  line->unplug();
  const std::optional<ShownBox> shown = waitForBox(10s);
  ASSERT_TRUE(shown) << "no box";
  EXPECT_EQ(shown->text.find("De verbinding met de externe interface op COM1 is verbroken"), 0u)
      << shown->text;
  EXPECT_EQ(text("Status"), vardenkol::testing::kPortFailed);

  line->plugIn();
  const std::vector<std::string> texts = statusTextsUntil(vardenkol::testing::kFound, 30s);
  ASSERT_EQ(texts.back(), vardenkol::testing::kFound);
  // It goes from its own message loop, just after the answer.
  EXPECT_TRUE(test_support::WaitUntil([&] { return !waitForBox(0ms); }, 2s, 20ms))
      << "the box stayed after the answer";
  EXPECT_TRUE(everySquareShows(vardenkol::kGreen));
  EXPECT_EQ(answerOf("exit 0"), "running");
}

TEST_F(ProgramUnderWine, AComOneMissingAtStartIsLinkedOnceItAppears) {
  WindowsProgramDirectory directory;
  line->unplug();
  startShown(directory);
  EXPECT_TRUE(test_support::WaitUntil(
      [&] { return text("Status") == vardenkol::testing::kPortFailed; }, 10s, 20ms));
  std::this_thread::sleep_for(7s);  // two looks at least
  EXPECT_EQ(text("Status"), vardenkol::testing::kPortFailed);

  line->plugIn();
  const std::vector<std::string> texts = statusTextsUntil(vardenkol::testing::kFound, 30s);
  const std::vector<std::string> stages = {
      vardenkol::testing::kPortFailed, vardenkol::testing::kChecking, vardenkol::testing::kNoAnswer,
      vardenkol::testing::kChecking, vardenkol::testing::kFound};
  EXPECT_EQ(texts, stages) << "asked from the start, with the same texts";
  EXPECT_TRUE(box().waitConnected(5s));
  EXPECT_EQ(box().received(), "Ok?Ok?Ok!");
  EXPECT_TRUE(everySquareShows(vardenkol::kGreen));
  EXPECT_FALSE(waitForBox(0ms));
}

}  // namespace
