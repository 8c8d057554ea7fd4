// What the journal and the status line say about the real bass.dll's output and refusals,
// with the controller on a private sound server: the system's reason behind a refused sound,
// and a sink without the eight speakers of 7.1 (ALSA's pulse plugin opens eight channels on
// any sink, so only the server can tell).

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "audio/bass_library.h"
#include "audio/linux/pulse_connection.h"
#include "controller_fixture.h"
#include "core/output_watch.h"
#include "sound_servers.h"
#include "wait_until.h"
#include "wav_files.h"

namespace vardenkol::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kSinkWarning = "audio output: the default sink ";
// The output plays on a sink of its choosing: the one it is on is told.
constexpr const char* kPlayedSinkWarning =
    "audio output: the sound plays on the sound server's sink ";

class OnAServer : public ControllerTest {
 protected:
  void SetUp() override {
    if (!test_pulse::PulseServer::installed()) GTEST_SKIP() << "PulseAudio is not installed";
    server.emplace();
    environment.emplace(server->use_in_this_process());
    std::filesystem::remove(directory / "bass.dll");
    std::filesystem::copy_file(REAL_BASS, directory / "bass.dll");
  }
  void TearDown() override {
    if (real.initialised()) {
      EXPECT_THROW(real.Form_Unload(), ProgramEnded);
    }
  }

  void start() {
    ASSERT_NO_THROW(real.Form_Load()) << startUpTold();
    ASSERT_TRUE(real.initialised()) << startUpTold();
  }

  // What the start-up said, for a start that failed.
  std::string startUpTold() const {
    std::string told = boxes.shown.empty() ? "no box" : "box: " + boxes.shown[0].text;
    for (const JournalLine& line : journal.lines) told += "\n" + line.text;
    return told;
  }

  // Fast ticks a second apart on the controller's clock until `done`; false when it never is.
  bool tickUntil(const std::function<bool()>& done) {
    return test_support::WaitUntil(
        [&] {
          events.clock += 1s;
          real.Timer1_Timer();
          return done();
        },
        10s, 50ms);
  }

  void pactl(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"pactl"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    test_support::ChildProcess process(command, server->environment(), {});
    ASSERT_EQ(process.stop(0, 10s), 0);
  }

  std::optional<test_pulse::PulseServer> server;
  std::optional<test_support::EnvironmentInPlace> environment;
  BassLibrary bass;
  Controller real{directory.string(),
                  Platform{window, boxes, dialog, port, bass, settings, events, exit, journal}};
};

// The error code alone said only "cannot open the file".
struct Refusal {
  const char* name;
  std::function<std::string(const std::filesystem::path& directory)> make;  // the sound's path
  const char* cause;
  bool deniedToRoot = true;  // false where root may read it all the same
};

void PrintTo(const Refusal& refusal, std::ostream* out) {
  *out << refusal.name;
}

std::string Tone(const std::filesystem::path& directory) {
  return bass_test::write_sound((directory / "tone.wav").string(), SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                1, 48000, bass_test::tone(440, 48000, 4800, 0.1F));
}

// No descriptor free until it goes, as under `ulimit -n 16` with sixteen open. The soft limit
// goes to nothing rather than the free ones being taken: the program's other threads (the
// sink's query at start-up, say) may close one at any moment, which would free it again.
class NoFreeDescriptors {
 public:
  NoFreeDescriptors() {
    getrlimit(RLIMIT_NOFILE, &before_);
    rlimit none = before_;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_NOFILE, &none);
  }
  ~NoFreeDescriptors() { setrlimit(RLIMIT_NOFILE, &before_); }
  NoFreeDescriptors(const NoFreeDescriptors&) = delete;
  NoFreeDescriptors& operator=(const NoFreeDescriptors&) = delete;

 private:
  rlimit before_{};
};

class RefusedSound : public OnAServer, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedSound, IsJournalledWithItsCause) {
  if (!GetParam().deniedToRoot && geteuid() == 0) GTEST_SKIP() << "root may read any file";
  ASSERT_NO_FATAL_FAILURE(start());
  const std::string path = GetParam().make(directory);
  EXPECT_FALSE(real.channels().LoadChannel(0, path));
  const auto refused = journal.startingWith("Kanaal 1: refused " + path);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].text,
            "Kanaal 1: refused " + path + ", error code 2 (" + GetParam().cause + ")");
}

// With no descriptor free, the library refuses the sound and the program names why. Only the
// library's calls run so: a sanitizer build's own checks need a descriptor now and then, and
// the journal's line is the same as for the causes above.
TEST_F(OnAServer, ASoundRefusedForWantOfDescriptorsIsSaidSo) {
  ASSERT_NO_FATAL_FAILURE(start());
  const std::string path = Tone(directory);
  std::uint32_t handle = 0;
  int code = 0;
  std::string cause;
  {
    NoFreeDescriptors limit;
    handle = bass.BASS_StreamCreateFile(path, 0x11000000);
    code = bass.BASS_ErrorGetCode();
    cause = bass.whyFileRefused(path);
  }
  EXPECT_EQ(handle, 0u);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(cause, "too many open files");
}

INSTANTIATE_TEST_SUITE_P(
    Causes, RefusedSound,
    ::testing::Values(Refusal{"Missing",
                              [](const std::filesystem::path& at) {
                                return (at / "gone.wav").string();
                              },
                              "missing"},
                      Refusal{"Fifo",
                              [](const std::filesystem::path& at) {
                                const std::string fifo = (at / "pipe.wav").string();
                                EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
                                return fifo;
                              },
                              "a FIFO, no regular file"},
                      Refusal{"Directory",
                              [](const std::filesystem::path& at) {
                                std::filesystem::create_directory(at / "folder.wav");
                                return (at / "folder.wav").string();
                              },
                              "a directory, no regular file"},
                      Refusal{"Unreadable",
                              [](const std::filesystem::path& at) {
                                const std::string path = Tone(at);
                                std::filesystem::permissions(path, std::filesystem::perms::none);
                                return path;
                              },
                              "permission denied", false}),
    [](const auto& info) { return info.param.name; });

// The sink's query with no descriptor free gets no answer and the program goes on: libpulse
// would abort the process on the main loop it could not make.
TEST_F(OnAServer, TheSinkQueryWithNoDescriptorFreeGetsNoAnswer) {
  bool ready = true;
  std::string error;
  std::optional<ServerSink> sink;
  {
    NoFreeDescriptors limit;
    PulseConnection connection(server->server_address(), 1s);
    ready = connection.ready();
    error = connection.error();
    sink = connection.sink("");
  }
  EXPECT_FALSE(ready);
  EXPECT_TRUE(error.starts_with("no connection could be made: ")) << error;
  EXPECT_FALSE(sink.has_value());
}

TEST_F(OnAServer, ASevenOneSinkGetsNoWarning) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(tickUntil([&] { return !journal.startingWith("audio device: ").empty(); }));
  // The server's answer comes within milliseconds; these looks give it a second.
  for (int look = 0; look < 5; ++look) {
    std::this_thread::sleep_for(200ms);
    events.clock += 1s;
    real.Timer1_Timer();
  }
  EXPECT_TRUE(journal.startingWith(kSinkWarning).empty());
  EXPECT_TRUE(journal.startingWith(kPlayedSinkWarning).empty());
}

// The output takes a 7.1 sink over a stereo default: only a server with no 7.1 sink left is
// warned of.
TEST_F(OnAServer, AStereoSinkIsWarnedOfInTheJournalAndTheStatusLine) {
  pactl({"unload-module", "module-null-sink"});
  pactl({"load-module", "module-null-sink", "sink_name=stereo", "channels=2",
         "channel_map=front-left,front-right"});
  pactl({"set-default-sink", "stereo"});
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(tickUntil([&] { return !journal.startingWith(kPlayedSinkWarning).empty(); }));
  const auto warning = journal.startingWith(kPlayedSinkWarning);
  ASSERT_EQ(warning.size(), 1u);
  EXPECT_EQ(warning[0].priority, Priority::Warning);
  EXPECT_EQ(warning[0].text, std::string(kPlayedSinkWarning) +
                                 "stereo, which lacks the 7.1 speakers: the server mixes the "
                                 "eight channels into its own; back on a 7.1 sink as soon as one "
                                 "is there");
  EXPECT_NE(journal.status.find("sink stereo lacks the 7.1 speakers"), std::string::npos)
      << journal.status;
}

// A library whose device goes and comes back as told, and whose sink is as told.
class ScriptedOutput : public AudioLibrary {
 public:
  void load(const std::string&) override {}
  std::uint32_t BASS_GetVersion() override { return 0; }
  bool BASS_Init(int, std::uint32_t, std::uint32_t, void*) override { return true; }
  bool BASS_Free() override { return true; }
  int BASS_ErrorGetCode() override { return 0; }
  std::uint32_t BASS_StreamCreateFile(const std::string&, std::uint32_t) override { return 0; }
  bool BASS_StreamFree(std::uint32_t) override { return true; }
  bool BASS_ChannelPlay(std::uint32_t, bool) override { return false; }
  std::uint32_t BASS_ChannelIsActive(std::uint32_t) override { return 0; }
  std::optional<OutputReport> outputReport() override {
    OutputReport report;
    report.channels = 8;
    report.channelMap = "FL,FR,RL,RR,FC,LFE,SL,SR";
    report.deviceOpen = deviceOpen;
    report.realTime = true;
    report.output = "ALSA";
    return report;
  }
  std::future<std::optional<SinkLayout>> askSinkLayout() override {
    ++asked;
    std::promise<std::optional<SinkLayout>> answer;
    answer.set_value(sink);
    return answer.get_future();
  }

  bool deviceOpen = true;
  SinkLayout sink;
  int asked = 0;
};

TEST(OutputWatchSink, AsksAtTheStartAndAfterEachReturnAndWarnsOnceAnAnswer) {
  FakeJournal journal;
  OutputWatch watch(journal);
  ScriptedOutput audio;
  audio.sink = {"sink",
                "speakers",
                8,
                "front-left,front-right,rear-left,rear-right,front-center,lfe,"
                "side-left,side-right",
                true,
                ""};
  OutputWatch::Clock::time_point now{};
  const auto look = [&] {
    now += OutputWatch::kLookInterval;
    return watch.look(audio, now);
  };

  watch.opened(audio, now);
  EXPECT_EQ(audio.asked, 1);
  EXPECT_EQ(look(), OutputWatch::Change::None);

  // The server goes, and comes back with a stereo sink as its default.
  audio.deviceOpen = false;
  EXPECT_EQ(look(), OutputWatch::Change::Lost);
  audio.sink = {"sink", "stereo", 2, "front-left,front-right", false, ""};
  audio.deviceOpen = true;
  EXPECT_EQ(look(), OutputWatch::Change::Back);
  EXPECT_EQ(audio.asked, 2);
  EXPECT_EQ(look(), OutputWatch::Change::FewSpeakers);
  EXPECT_EQ(watch.sinkWarning(), "sink stereo has 2 channels, not 7.1");
  EXPECT_EQ(look(), OutputWatch::Change::None);
  EXPECT_EQ(journal.startingWith(kSinkWarning).size(), 1u);
}

// Windows refuses eight channels on a device set to fewer speakers: the journal gives the
// setting's fix beside the start-up box, and the warning names it too.
TEST(OutputWatchSink, ADeviceWithoutSevenOneNamesItsFix) {
  FakeJournal journal;
  OutputWatch watch(journal);
  ScriptedOutput audio;
  const std::string fix = "set Sound > Playback > Configure > 7.1 Surround";
  audio.sink = {"playback device", "Speakers", 2, "FL,FR", false, fix};

  watch.refused(audio);
  const auto refusal = journal.startingWith("audio output: the default playback device ");
  ASSERT_EQ(refusal.size(), 1u);
  EXPECT_EQ(refusal[0].priority, Priority::Error);
  EXPECT_EQ(refusal[0].text,
            "audio output: the default playback device Speakers has 2 channels (FL,FR), not the "
            "eight speakers of 7.1, and refuses eight: " +
                fix);

  watch.opened(audio, {});
  EXPECT_EQ(watch.look(audio, OutputWatch::Clock::time_point{} + OutputWatch::kLookInterval),
            OutputWatch::Change::FewSpeakers);
  EXPECT_EQ(watch.sinkWarning(), "playback device Speakers has 2 channels, not 7.1: " + fix);

  audio.sink = {"playback device", "Speakers", 8, "FL,FR,FC,LFE,BL,BR,SL,SR", true, fix};
  watch.refused(audio);
  EXPECT_EQ(journal.startingWith("audio output: ").size(), 2u);
}

}  // namespace
}  // namespace vardenkol::testing
