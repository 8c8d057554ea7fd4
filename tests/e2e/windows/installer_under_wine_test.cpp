// The Windows installer under wine, as an IT department runs it: a silent install into a fresh
// prefix, the installed program started from its Start-menu entry and its test run heard at a
// private PulseAudio server's 7.1 sink, an update over the running program that ends it the way
// a closed window does and keeps the saved settings.dat, and a silent uninstall that leaves
// nothing but settings.dat and the journal. One wine session, one prefix, in that order.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "com_one_box.h"
#include "file_bytes.h"
#include "pulse_server.h"
#include "sink_recording.h"
#include "suite_session.h"
#include "temporary_directory.h"
#include "tones.h"
#include "wait_until.h"
#include "window_driver_session.h"
#include "wine_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kAppsKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VardenkolAudioControl";
const std::string kShortcut = "Vardenkol Audio Control.lnk";
const std::string kStartMenu = "%APPDATA%\\Microsoft\\Windows\\Start Menu\\Programs\\";
const std::string kInstallFolder = "%LOCALAPPDATA%\\Programs\\Vardenkol Audio Control";

std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    names.insert(entry.path().filename().string());
  return names;
}

class InstallerUnderWine : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    suite.begin([](test_pulse::PulseServer& server) {
      line = std::make_unique<test_windows::ComOneBox>(0ms);
      return std::make_unique<test_windows::WindowDriverSession>(server, *line);
    });
  }
  static void TearDownTestSuite() {
    suite.end();
    line.reset();
  }

  void SetUp() override {
    ASSERT_TRUE(fs::exists(VARDENKOL_WINDOWS_SETUP))
        << VARDENKOL_WINDOWS_SETUP << " is missing: scripts/package-windows makes it";
    suite.require();
  }

  std::string ask(const std::string& command) { return suite.session().ask(command, 150s); }

  fs::path unix(const std::string& windowsPath) {
    return ask("unix " + windowsPath).substr(std::string("unix ").size());
  }
  std::string registry(const std::string& value) {
    return ask("registry " + kAppsKey + "\t" + value);
  }
  std::string setup() {
    return ask("run 120000 \"" + test_windows::backslashed_path(VARDENKOL_WINDOWS_SETUP) + "\" /S");
  }

  static test_windows::SuiteSession suite;
  static std::unique_ptr<test_windows::ComOneBox> line;
};

test_windows::SuiteSession InstallerUnderWine::suite;
std::unique_ptr<test_windows::ComOneBox> InstallerUnderWine::line;

TEST_F(InstallerUnderWine, InstallsStartsUpdatesAndUninstallsSilentlyKeepingTheSettings) {
  ASSERT_EQ(setup(), "run 0");
  const fs::path folder = unix(kInstallFolder);
  const fs::path startMenuEntry = unix(kStartMenu + kShortcut);
  const fs::path loginEntry = unix(kStartMenu + "Startup\\" + kShortcut);
  EXPECT_EQ(Entries(folder),
            (std::set<std::string>{"vardenkol-audio-control.exe", "vardenkol-check.exe", "bass.dll",
                                   "settings.dat", "speaker-check", "uninstall.exe"}));
  EXPECT_EQ(Entries(folder / "speaker-check").size(), 8u);
  EXPECT_TRUE(fs::exists(startMenuEntry)) << startMenuEntry;
  EXPECT_TRUE(fs::exists(loginEntry)) << "no start at login: " << loginEntry;
  EXPECT_EQ(registry("DisplayVersion"), "registry " VARDENKOL_VERSION);
  EXPECT_EQ(registry("Publisher"), "registry Vardenkol");
  EXPECT_NE(registry("QuietUninstallString").find("uninstall.exe\" /S"), std::string::npos);

  {
    SCOPED_TRACE("started from the Start menu");
    test_pulse::SinkRecording recording(suite.server());
    ASSERT_NE(ask("open " + kStartMenu + kShortcut).substr(0, 7), "open 0 ");
    ASSERT_EQ(ask("window 30000"), "window visible");
    const std::vector<std::size_t> speakers =
        e2e::SpeakersFirstHeard(recording, 60s, e2e::kSinkRate / 10);
    ASSERT_EQ(speakers.size(), static_cast<std::size_t>(e2e::kChannels)) << "speakers heard";
    for (int channel = 0; channel < e2e::kChannels; ++channel)
      EXPECT_EQ(speakers[static_cast<std::size_t>(channel)], e2e::SinkChannelOf(channel));
  }

  // As "Instellingen opslaan" leaves it: other sounds than the installer's.
  std::string saved = "\"C:\\sounds\\een.wav\"\r\n";
  for (int channel = 1; channel < e2e::kChannels; ++channel) saved += "\" \"\r\n";
  test_support::WriteBytes(folder / "settings.dat", saved);
  {
    SCOPED_TRACE("updated over the running program");
    ASSERT_EQ(setup(), "run 0");
    // Ended before the installer wrote a file: the program and its watcher, cleanly.
    EXPECT_EQ(ask("exit 0"), "exit 0") << "the running program was not ended first, cleanly";
    EXPECT_EQ(test_support::ReadBytes(folder / "settings.dat"), saved);
  }

  {
    SCOPED_TRACE("uninstalled");
    fs::create_directories(folder / "journal");
    test_support::WriteBytes(folder / "journal" / "2027-01-04.log", "a day's lines\r\n");
    // The uninstaller goes on from a copy of itself, so the folder tells when it is done.
    ASSERT_EQ(ask("run 60000 \"" + kInstallFolder + "\\uninstall.exe\" /S"), "run 0");
    const std::set<std::string> kept = {"settings.dat", "journal"};
    EXPECT_TRUE(test_support::WaitUntil([&] { return Entries(folder) == kept; }, 60s, 200ms))
        << testing::PrintToString(Entries(folder));
    EXPECT_EQ(test_support::ReadBytes(folder / "settings.dat"), saved);
    EXPECT_FALSE(fs::exists(startMenuEntry));
    EXPECT_FALSE(fs::exists(loginEntry));
    EXPECT_EQ(registry("DisplayName"), "registry none");
  }
}

}  // namespace
