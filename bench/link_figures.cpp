// Two figures of the serial link on the real port class, audio library and event loop:
// the processor time spent while an interface never answers (a handshake attempt every
// 3 s with its 2-second wait, fast ticks going on), and the time of one fast tick once the
// link is connected, with eight channels playing and a frame arriving on every tick.
//
// Run from the build directory: bench/link_figures [seconds of waiting, default 9]

#include <sys/resource.h>
#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>

#include "audio/bass_library.h"
#include "core/controller.h"
#include "fakes.h"
#include "link/linux/com_port.h"
#include "pty_pair.h"
#include "pulse_server.h"
#include "temporary_directory.h"
#include "ui/linux/qt_event_pump.h"
#include "wav_files.h"

using namespace vardenkol;
using namespace vardenkol::testing;
using namespace std::chrono;

namespace {

// Of the program's own thread: the audio library's output thread is measured on its own.
double processorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  const int waitSeconds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 9;
  QCoreApplication application(argc, argv);
  test_pulse::PulseServer pulse;
  const auto environment = pulse.use_in_this_process();

  test_support::TemporaryDirectory directory;
  const std::filesystem::path programDirectory =
      std::filesystem::path(directory.file("bass.dll")).parent_path();
  std::filesystem::copy_file(BASS_DLL, programDirectory / "bass.dll");
  PtyPair box;
  std::filesystem::create_symlink(box.slavePath(), programDirectory / "com1");

  CallLog log;
  FakeWindow window;
  FakeBoxes boxes(log);
  FakeDialog dialog;
  ComPort port(programDirectory.string());
  BassLibrary audio;
  FakeSettings settings;
  QtEventPump events;
  FakeExit exit;
  settings.fields.emplace();
  for (int channel = 0; channel < kChannelCount; ++channel) {
    settings.fields->push_back(bass_test::write_sound(
        directory.file("tone" + std::to_string(channel) + ".wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16,
        1, 48000, bass_test::tone(300 + 100 * channel, 48000, 48000 * 2, 0.3f)));
  }
  Controller controller(programDirectory.string(),
                        Platform{window, boxes, dialog, port, audio, settings, events, exit});
  controller.Form_Load();
  if (!controller.initialised() || !controller.link().ComOpen()) {
    std::fprintf(stderr, "start-up did not complete\n");
    return 1;
  }

  QTimer timer1;
  QTimer timer2;
  QObject::connect(&timer1, &QTimer::timeout, [&] { controller.Timer1_Timer(); });
  QObject::connect(&timer2, &QTimer::timeout, [&] { controller.Timer2_Timer(); });
  timer1.start(50ms);
  timer2.start(3000ms);
  const double before = processorSeconds();
  const auto start = steady_clock::now();
  QTimer::singleShot(seconds(waitSeconds), &application, &QCoreApplication::quit);
  application.exec();
  const double waitingSeconds = duration<double>(steady_clock::now() - start).count();
  const double waitingCpu = processorSeconds() - before;
  timer1.stop();
  timer2.stop();
  std::printf(
      "waiting for an interface that never answers: %.3f s of the program thread's time in %.1f s "
      "= %.2f %% of one core (%zu questions sent)\n",
      waitingCpu, waitingSeconds, 100.0 * waitingCpu / waitingSeconds,
      box.read(4096, 10ms).size() / 3);

  box.write("Yes");
  controller.Timer2_Timer();
  if (!controller.link().ExtHW()) {
    std::fprintf(stderr, "the handshake did not connect\n");
    return 1;
  }
  for (int channel = 0; channel < kChannelCount; ++channel) controller.Command1_Click(channel);

  std::mt19937 random(1);
  std::vector<double> tickMicroseconds;
  for (int tick = 0; tick < 2000; ++tick) {
    box.write(std::string{'X', static_cast<char>(random() | 0x80)});
    const auto tickStart = steady_clock::now();
    controller.Timer1_Timer();
    tickMicroseconds.push_back(
        duration<double, std::micro>(steady_clock::now() - tickStart).count());
  }
  std::sort(tickMicroseconds.begin(), tickMicroseconds.end());
  std::printf(
      "one fast tick, link connected, eight channels, a frame a tick: median %.1f us, "
      "99th percentile %.1f us, worst %.1f us over %zu ticks\n",
      tickMicroseconds[tickMicroseconds.size() / 2],
      tickMicroseconds[tickMicroseconds.size() * 99 / 100], tickMicroseconds.back(),
      tickMicroseconds.size());
  audio.BASS_Free();
  return 0;
}
