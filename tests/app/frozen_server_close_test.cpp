// Closing the window while the sound server has stopped answering (SIGSTOP, as in a hung
// desktop session): the real window, controller and bass.dll on a private server end the
// process within a second with exit 0, on PulseAudio and PipeWire. In a child process, as
// ending the program ends the process.

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "audio/bass_library.h"
#include "controller_fixture.h"
#include "frozen_server.h"
#include "sound_servers.h"
#include "ui/linux/frm_speakers.h"
#include "ui/program_start.h"
#include "wav_files.h"

namespace vardenkol::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Ends the process as the program does, with exit 0 only when the end came within a second
// of the close; the server answers again first, so that the test can stop it.
class TimedExit : public ProgramExit {
 public:
  void startClock(std::unique_ptr<test_pulse::FrozenServer> frozen) {
    frozen_ = std::move(frozen);
    closed_ = Clock::now();
  }
  [[noreturn]] void endProgram(int exitCode) override {
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - closed_);
    frozen_.reset();
    std::fprintf(stderr, "ended with %d after %lld ms\n", exitCode,
                 static_cast<long long>(took.count()));
    std::fflush(nullptr);
    std::_Exit(exitCode == 0 && took < 1s ? 0 : 1);
  }

 private:
  std::unique_ptr<test_pulse::FrozenServer> frozen_;
  Clock::time_point closed_;
};

// Ends the child when what the test stands on does not hold, saying so.
[[noreturn]] void Premise(const char* unmet) {
  std::fprintf(stderr, "not so: %s\n", unmet);
  std::fflush(nullptr);
  std::_Exit(4);
}

class FrozenServerClose : public ControllerTest,
                          public ::testing::WithParamInterface<test_pulse::SoundServerKind> {
 protected:
  void SetUp() override {
    if (!GetParam().installed()) GTEST_SKIP() << GetParam().name << " is not installed";
    server = GetParam().start();
    std::filesystem::remove(directory / "bass.dll");
    std::filesystem::copy_file(VARDENKOL_BASS_DLL, directory / "bass.dll");
    const auto sound = (directory / "long.wav").string();
    bass_test::write_sound(sound, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000,
                           bass_test::tone(440, 48000, 48000 * 30, 0.1F));
    settings.fields = std::vector<std::string>{sound};
  }

  // Plays a sound, stops the server, and closes the window; never returns.
  void closeWhileFrozen() {
    const auto environment = server->use_in_this_process();
    FrmSpeakers frm;
    BassLibrary bass;
    TimedExit timed;
    Controller real(directory.string(),
                    Platform{frm, boxes, dialog, port, bass, settings, events, timed});
    ConnectEvents(frm, real);
    real.Form_Load();
    if (!real.initialised()) std::_Exit(2);
    frm.show();
    real.Command1_Click(0);
    if (!real.channels().IsPlaying(0)) Premise("Kanaal 1 plays");
    auto frozen = std::make_unique<test_pulse::FrozenServer>(*server);
    if (!test_pulse::output_held_up(getpid()))
      Premise("the library's output is held up on the stopped server");
    timed.startClock(std::move(frozen));
    frm.close();
    std::_Exit(3);
  }

  std::unique_ptr<test_pulse::SoundServer> server;
};

TEST_P(FrozenServerClose, EndsTheProgramWithinASecondWithExitZero) {
  EXPECT_EXIT(closeWhileFrozen(), ::testing::ExitedWithCode(0), "ended with 0 after");
}

INSTANTIATE_TEST_SUITE_P(Servers, FrozenServerClose,
                         ::testing::Values(test_pulse::pulseaudio, test_pulse::pipewire),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vardenkol::testing
