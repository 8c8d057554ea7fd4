// Builds the window and the controller, wires every event to its entry point, runs the
// start-up and then the event loop.

#include <QApplication>
#include <QStyleFactory>
#include <cstdio>
#include <cstdlib>

#include "audio/bass_library.h"
#include "config/linux/settings_file.h"
#include "config/program_directory.h"
#include "core/controller.h"
#include "core/file_names.h"
#include "journal/linux/abort_report.h"
#include "journal/linux/background_journal.h"
#include "journal/linux/qt_messages.h"
#include "journal/linux/standard_descriptors.h"
#include "link/linux/com_port.h"
#include "service/linux/service_notifier.h"
#include "service/linux/service_watchdog.h"
#include "service/linux/stop_signals.h"
#include "ui/linux/fonts.h"
#include "ui/linux/frm_speakers.h"
#include "ui/linux/qt_event_pump.h"
#include "ui/linux/qt_message_boxes.h"
#include "ui/linux/qt_open_file_dialog.h"
#include "ui/program_start.h"

namespace {

using namespace vardenkol;

// Ends the process at once: nothing on the stack, and no destructor, runs after it. The
// journal's last lines and the last status get a moment to go out, but a stuck standard error
// or notify socket holds no stop up.
class ProcessExit : public ProgramExit {
 public:
  ProcessExit(BackgroundJournal& journal, ServiceNotifier& notifier)
      : journal_(journal), notifier_(notifier) {}

  [[noreturn]] void endProgram(int exitCode) override {
    journal_.finish(std::chrono::milliseconds(500));
    notifier_.flush(std::chrono::milliseconds(200));
    std::fflush(nullptr);
    std::_Exit(exitCode);
  }

 private:
  BackgroundJournal& journal_;
  ServiceNotifier& notifier_;
};

}  // namespace

int main(int argc, char** argv) {
  OpenStandardDescriptors();
  const CapturedStandardError errors = CaptureStandardError();
  ServiceNotifier notifier(ServiceNotifier::AddressFromEnvironment());
  BackgroundJournal journal(errors.realErrors, errors.lines, notifier);
  const QtMessagesToJournal qtMessages(journal);
  QApplication application(argc, argv);
  QApplication::setApplicationName(kApplicationTitle);
  // The classic look draws each frame's caption on its line, as the layout expects.
  QApplication::setStyle(QStyleFactory::create("Windows"));
  InstallFontSubstitutes();

  const std::string programDirectory = ProgramDirectory();

  FrmSpeakers window;
  QtMessageBoxes boxes(&window);
  QtOpenFileDialog dialog(&window);
  ComPort port(programDirectory);
  BassLibrary audio;
  SettingsFile settings(RPP(programDirectory) + "settings.dat");
  QtEventPump events;
  ProcessExit exit(journal, notifier);
  Controller controller(programDirectory, Platform{window, boxes, dialog, port, audio, settings,
                                                   events, exit, journal});
  ConnectEvents(window, controller);
  // The same shutdown as closing the window, from any box's wait as well.
  StopSignals stops([&](const std::string& reason) {
    journal.write(Priority::Info, reason + ": stopping");
    controller.Shutdown(reason);
  });

  // Before the start-up, so that its boxes, which wait for an operator, count as alive.
  ServiceWatchdog watchdog(notifier, journal);
  ReportAborts(journal.output(), errors.lines, watchdog.enabled());
  watchdog.start();
  StartProgram(window, controller);
  return application.exec();
}
