// The Windows program: started as the watcher, which starts it again as the program; that
// builds the window and the controller, wires every event to its entry point, runs the
// start-up and then the message loop.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "audio/bass_library.h"
#include "config/program_directory.h"
#include "config/windows/settings_file.h"
#include "core/controller.h"
#include "core/file_names.h"
#include "core/reporter.h"
#include "journal/windows/background_journal.h"
#include "link/windows/com_port.h"
#include "service/windows/installation_lock.h"
#include "service/windows/program_watcher.h"
#include "service/windows/silent_crashes.h"
#include "service/windows/watched_role.h"
#include "text/windows/code_page.h"
#include "ui/program_start.h"
#include "ui/windows/control_ids.h"
#include "ui/windows/dpi_scale.h"
#include "ui/windows/win_event_pump.h"
#include "ui/windows/win_message_boxes.h"
#include "ui/windows/win_open_file_dialog.h"
#include "ui/windows/win_window.h"

namespace {

using namespace vardenkol;

// Ends the process at once: nothing on the stack, and no destructor, runs after it. The
// journal's last lines get a moment to go out, but a stuck standard error holds no stop up.
// The watcher is told first that this end is the program's own.
class ProcessExit : public ProgramExit {
 public:
  ProcessExit(WindowsJournal& journal, const WatchedRole& watched)
      : journal_(journal), watched_(watched) {}

  [[noreturn]] void endProgram(int exitCode) override {
    watched_.tellOwnEnd();
    journal_.flush(std::chrono::milliseconds(500));
    std::fflush(nullptr);
    std::_Exit(exitCode);
  }

 private:
  WindowsJournal& journal_;
  const WatchedRole& watched_;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  KeepCrashesSilent();
  WindowsJournal journal(Wide(ProgramDirectory()) + L"\\journal");
  const std::optional<WatchedRole> watched = WatchedRole::FromArguments(argc, argv);
  if (!watched) return WatchProgram(journal, kMainWindowClass);
  const InstallationLock installation;

  // Before any window exists, so that every one is drawn at its monitor's own scale.
  DeclareDpiAwareness();
  const std::string programDirectory = ProgramDirectory();

  WinSpeakersWindow window(GetModuleHandleW(nullptr));
  WinMessageBoxes boxes(window);
  WinEventPump events(window);
  // The dialog's own refusal box is told in the journal as the controller's boxes are.
  Reporter dialogReports(journal, boxes, events);
  WinOpenFileDialog dialog(window, dialogReports);
  WindowsComPort port;
  BassLibrary audio;
  WindowsSettingsFile settings(RPP(programDirectory) + "settings.dat");
  ProcessExit exit(journal, *watched);
  Controller controller(programDirectory, Platform{window, boxes, dialog, port, audio, settings,
                                                   events, exit, journal});
  ConnectEvents(window, controller);
  StartProgram(window, controller);
  events.run();
}
