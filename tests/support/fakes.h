#pragma once

// Fakes of everything the controller talks to. Each records what was asked of it
// into one shared log, so a test can check the order of calls across them.

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/audio_library.h"
#include "core/controller.h"
#include "core/event_pump.h"
#include "core/journal.h"
#include "core/open_file_dialog.h"
#include "core/program_exit.h"
#include "core/serial_port.h"
#include "core/settings_store.h"
#include "core/window.h"

namespace vardenkol::testing {

using CallLog = std::vector<std::string>;

// Thrown by FakeExit; deliberately no std::exception, so no step swallows it.
struct ProgramEnded {
  int exitCode;
};

class FakeWindow : public Window {
 public:
  FakeWindow();

  void setOpenCaption(int channel, const std::string& caption) override;
  void setSensorColour(int channel, Colour colour) override;
  void setStatus(const std::string& text) override;
  void* nativeHandle() override { return this; }

  std::array<std::string, kChannelCount> openCaptions;
  std::array<Colour, kChannelCount> sensors;
  std::string status = "Verbinding met de externe interface controleren...";
  std::vector<std::string> statusHistory;
};

struct ShownBox {
  std::string text;
  std::optional<std::string> caption;
  BoxIcon icon;
  bool operator==(const ShownBox&) const = default;
};

class FakeBoxes : public MessageBoxes {
 public:
  explicit FakeBoxes(CallLog& log) : log_(log) {}
  void show(const std::string& text, const std::optional<std::string>& caption,
            BoxIcon icon) override;
  OpenBox open(const std::string& text, const std::optional<std::string>& caption, BoxIcon icon,
               std::function<void()> closed) override;
  void close(OpenBox box) override;
  // Presses OK on the boxes that open() left open.
  void pressOk();

  std::vector<ShownBox> shown;  // by show() and open() alike
  std::map<OpenBox, std::function<void()>> openBoxes;
  std::vector<OpenBox> closedByProgram;
  // Runs while show() waits for OK, as the window's other events do.
  std::function<void()> whileShown;

 private:
  CallLog& log_;
  OpenBox nextBox_ = 1;
};

class FakeDialog : public OpenFileDialog {
 public:
  void ShowOpen() override;

  // What the operator does next: a path to confirm, or nothing to cancel.
  std::deque<std::optional<std::string>> choices;
  int shownCount = 0;
  std::string initialFileNameSeen;
};

class FakePort : public SerialPort {
 public:
  explicit FakePort(CallLog& log) : log_(log) {}

  void setCommPort(int number) override;
  void setSettings(const std::string& settings) override;
  void setInputLen(int length) override;
  bool portOpen() const override { return open_; }
  void setPortOpen(bool open) override;
  std::string input() override;
  void output(const std::string& bytes) override;
  std::string refusalReason() const override { return refusal; }

  bool missing = false;  // opening fails
  std::string refusal;   // why, as the system tells it
  bool lost = false;     // input and output fail, as after the peer went away
  std::string incoming;  // returned by the next input()
  std::string sent;      // everything output() was given
  int inputCount = 0;

 private:
  CallLog& log_;
  bool open_ = false;
};

// Streams that play for a chosen number of ticks of advance().
class FakeAudio : public AudioLibrary {
 public:
  explicit FakeAudio(CallLog& log) : log_(log) {}

  void load(const std::string& path) override;
  std::uint32_t BASS_GetVersion() override;
  bool BASS_Init(int device, std::uint32_t frequency, std::uint32_t flags, void* window) override;
  bool BASS_Free() override;
  int BASS_ErrorGetCode() override { return errorCode; }
  std::uint32_t BASS_StreamCreateFile(const std::string& path, std::uint32_t flags) override;
  bool BASS_StreamFree(std::uint32_t handle) override;
  bool BASS_ChannelPlay(std::uint32_t handle, bool restart) override;
  std::uint32_t BASS_ChannelIsActive(std::uint32_t handle) override;

  // One tick of playing time for every playing stream.
  void advance();
  bool playing(std::uint32_t handle) const;
  std::string pathOf(std::uint32_t handle) const;
  std::uint32_t flagsOf(std::uint32_t handle) const;

  bool loadFails = false;
  std::uint32_t version = 0x00010002;
  std::vector<bool> initResults;  // one a call; true once they run out
  int errorCode = 0;
  std::map<std::string, int> lengthInTicks;  // unlisted paths play 3 ticks
  std::vector<std::string> refusedPaths;
  int isActiveCalls = 0;
  // Makes the next activity query fail, as a fault inside one tick.
  bool failNextIsActive = false;
  // Makes every activity query of this stream fail.
  std::optional<std::uint32_t> unanswered;
  std::vector<std::uint32_t> started;  // handles whose play started from the beginning

 private:
  struct Stream {
    std::string path;
    std::uint32_t flags;
    int remainingTicks = 0;
  };
  CallLog& log_;
  std::map<std::uint32_t, Stream> streams_;
  std::uint32_t nextHandle_ = 1;
  std::size_t initCalls_ = 0;
};

class FakeSettings : public SettingsStore {
 public:
  std::optional<std::vector<std::string>> readFields() override { return fields; }
  bool lastReadCut() const override { return cut; }
  void writeFields(const std::array<std::string, kChannelCount>& written) override;

  std::optional<std::vector<std::string>> fields;
  bool cut = false;
  std::vector<std::array<std::string, kChannelCount>> writes;
  bool writeFails = false;
};

// This day's local time, as a wall clock tells it.
std::chrono::system_clock::time_point LocalTime(int hour, int minute, int second);

// A clock that moves only when events are processed; each call runs `onEvents`. The wall
// clock moves with it, from 14:02:11 local time.
class FakeEventPump : public EventPump {
 public:
  std::chrono::steady_clock::time_point now() override { return clock; }
  std::chrono::system_clock::time_point wallClock() override {
    return wallAtStart + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                             clock.time_since_epoch());
  }
  void processEvents(std::chrono::milliseconds limit) override;

  std::chrono::steady_clock::time_point clock{};
  std::chrono::system_clock::time_point wallAtStart = LocalTime(14, 2, 11);
  std::chrono::milliseconds step{50};
  std::function<void()> onEvents;
  int calls = 0;
};

class FakeExit : public ProgramExit {
 public:
  [[noreturn]] void endProgram(int exitCode) override { throw ProgramEnded{exitCode}; }
};

struct JournalLine {
  Priority priority;
  std::string text;
  bool operator==(const JournalLine&) const = default;
};

class FakeJournal : public Journal {
 public:
  void write(Priority priority, const std::string& line) override {
    lines.push_back({priority, line});
  }
  void setStatus(const std::string& text) override { status = text; }

  // The lines that begin with this text.
  std::vector<JournalLine> startingWith(const std::string& start) const;

  std::vector<JournalLine> lines;
  std::string status;
};

// Every fake at once, for a controller over fakes.
struct Fakes {
  Platform platform() { return platform(audio, settings); }
  // With a real audio library or settings store in place of the fake.
  Platform platform(AudioLibrary& audioLibrary, SettingsStore& store) {
    return {window, boxes, dialog, port, audioLibrary, store, events, exit, journal};
  }

  CallLog log;
  FakeWindow window;
  FakeBoxes boxes{log};
  FakeDialog dialog;
  FakePort port{log};
  FakeAudio audio{log};
  FakeSettings settings;
  FakeEventPump events;
  FakeExit exit;
  FakeJournal journal;
};

}  // namespace vardenkol::testing
