/*
 * Plays the controller's surroundings in memory: a test sets the answers in plain fields and reads
 * back what was asked. The boxes, port and audio write to the call log they were given, while the
 * window, dialog and settings keep what they receive in their own members. Scripted faults leave
 * as a thrown Failure, or from some audio calls as false or 0 with an error code. Time has two
 * separate hands: processEvents() moves the clock and advance() the playing streams.
 */
#include "fakes.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "core/failure.h"

namespace vardenkol::testing {

FakeWindow::FakeWindow() {
  openCaptions.fill("Open nieuw geluid...");
  sensors.fill(kRed);
}

void FakeWindow::setOpenCaption(int channel, const std::string& caption) {
  // at() throws std::out_of_range for a channel outside the array, so a wrong number ends the call
  // instead of writing elsewhere.
  openCaptions.at(channel) = caption;
}

void FakeWindow::setSensorColour(int channel, Colour colour) {
  sensors.at(channel) = colour;
}

void FakeWindow::setStatus(const std::string& text) {
  status = text;
  statusHistory.push_back(text);
}

void FakeBoxes::show(const std::string& text, const std::optional<std::string>& caption,
                     BoxIcon icon) {
  log_.push_back("box " + text);
  shown.push_back({text, caption, icon});
  // Runs after the box is logged, so whatever the callback causes stands behind it in the log.
  if (whileShown) whileShown();
}

OpenBox FakeBoxes::open(const std::string& text, const std::optional<std::string>& caption,
                        BoxIcon icon, std::function<void()> closed) {
  log_.push_back("box " + text);
  shown.push_back({text, caption, icon});
  openBoxes[nextBox_] = std::move(closed);
  return nextBox_++;
}

void FakeBoxes::close(OpenBox box) {
  const auto open = openBoxes.find(box);
  if (open == openBoxes.end()) return;
  closedByProgram.push_back(box);
  // Taken out of the map before it runs, so the callback may itself open or close boxes. A second
  // close() of the same box finds nothing and returns early.
  const auto closed = std::move(open->second);
  openBoxes.erase(open);
  closed();
}

void FakeBoxes::pressOk() {
  // The map is emptied first: a box opened by one of these callbacks waits for the next press.
  for (auto& [box, closed] : std::exchange(openBoxes, {})) closed();
}

void FakeDialog::ShowOpen() {
  ++shownCount;
  initialFileNameSeen = FileName;
  std::optional<std::string> choice;
  if (!choices.empty()) {
    choice = choices.front();
    choices.pop_front();
  }
  // An empty queue cancels just as an empty choice does, and FileName keeps its former value.
  if (!choice) throw Failure("Cancel was selected.");
  FileName = *choice;
}

void FakePort::setCommPort(int number) {
  log_.push_back("port.CommPort " + std::to_string(number));
}

void FakePort::setSettings(const std::string& settings) {
  log_.push_back("port.Settings " + settings);
}

void FakePort::setInputLen(int length) {
  log_.push_back("port.InputLen " + std::to_string(length));
}

void FakePort::setPortOpen(bool open) {
  log_.push_back(open ? "port.open" : "port.close");
  // Thrown after logging but before open_ changes, so a refused opening still shows in the log.
  // Closing ignores `missing`.
  if (open && missing) throw Failure("COM1 ontbreekt");
  open_ = open;
}

std::string FakePort::input() {
  ++inputCount;
  if (lost || !open_) throw Failure("De verbinding met COM1 is verbroken.");
  // Hands the bytes over once; the next read gets an empty string until the test fills `incoming`
  // again.
  return std::exchange(incoming, {});
}

void FakePort::output(const std::string& bytes) {
  if (lost || !open_) throw Failure("De verbinding met COM1 is verbroken.");
  sent += bytes;
}

void FakeAudio::load(const std::string& path) {
  log_.push_back("audio.load " + path);
  if (loadFails) throw Failure("not a library");
}

std::uint32_t FakeAudio::BASS_GetVersion() {
  log_.push_back("audio.GetVersion");
  return version;
}

bool FakeAudio::BASS_Init(int device, std::uint32_t frequency, std::uint32_t flags, void*) {
  log_.push_back("audio.Init " + std::to_string(device) + " " + std::to_string(frequency) + " " +
                 std::to_string(flags));
  // With initResults {false}, the first call fails and the second succeeds; the error code stays
  // set after that success.
  const bool result = initCalls_ < initResults.size() ? initResults[initCalls_] : true;
  ++initCalls_;
  if (!result) errorCode = 3;
  return result;
}

bool FakeAudio::BASS_Free() {
  log_.push_back("audio.Free");
  // nextHandle_ runs on, so handles from before this call stay unknown instead of naming new
  // streams.
  streams_.clear();
  return true;
}

std::uint32_t FakeAudio::BASS_StreamCreateFile(const std::string& path, std::uint32_t flags) {
  log_.push_back("audio.StreamCreateFile " + path);
  if (std::find(refusedPaths.begin(), refusedPaths.end(), path) != refusedPaths.end()) {
    errorCode = 41;
    return 0;
  }
  const std::uint32_t handle = nextHandle_++;
  streams_[handle] = Stream{path, flags};
  return handle;
}

bool FakeAudio::BASS_StreamFree(std::uint32_t handle) {
  if (handle != 0) log_.push_back("audio.StreamFree " + std::to_string(handle));
  // Handle 0 counts as freed and is not logged; an unknown handle is logged and gives false.
  return streams_.erase(handle) > 0 || handle == 0;
}

bool FakeAudio::BASS_ChannelPlay(std::uint32_t handle, bool) {
  const auto stream = streams_.find(handle);
  if (stream == streams_.end()) {
    errorCode = 5;
    return false;
  }
  // A stream still playing keeps its remaining ticks and is not added to `started` again. An
  // unlisted path gets 3, so it falls silent after the third advance().
  if (stream->second.remainingTicks == 0) {
    const auto length = lengthInTicks.find(stream->second.path);
    stream->second.remainingTicks = length == lengthInTicks.end() ? 3 : length->second;
    started.push_back(handle);
  }
  return true;
}

std::uint32_t FakeAudio::BASS_ChannelIsActive(std::uint32_t handle) {
  ++isActiveCalls;
  // The exchange comes first, so the one-time fault is used up even when `unanswered` would have
  // thrown too.
  if (std::exchange(failNextIsActive, false) || unanswered == handle) {
    throw Failure("De geluidskaart reageert niet.");
  }
  return playing(handle) ? 1 : 0;
}

void FakeAudio::advance() {
  for (auto& [handle, stream] : streams_) {
    if (stream.remainingTicks > 0) --stream.remainingTicks;
  }
}

bool FakeAudio::playing(std::uint32_t handle) const {
  const auto stream = streams_.find(handle);
  return stream != streams_.end() && stream->second.remainingTicks > 0;
}

std::string FakeAudio::pathOf(std::uint32_t handle) const {
  const auto stream = streams_.find(handle);
  return stream == streams_.end() ? std::string() : stream->second.path;
}

std::uint32_t FakeAudio::flagsOf(std::uint32_t handle) const {
  const auto stream = streams_.find(handle);
  return stream == streams_.end() ? 0 : stream->second.flags;
}

void FakeSettings::writeFields(const std::array<std::string, kChannelCount>& written) {
  // Thrown before anything is stored, so the next readFields() still returns the old fields.
  if (writeFails) throw Failure("De instellingen konden niet worden opgeslagen: schijf vol");
  writes.push_back(written);
  fields = std::vector<std::string>(written.begin(), written.end());
}

std::chrono::system_clock::time_point LocalTime(int hour, int minute, int second) {
  std::tm local{};
  local.tm_year = 2026 - 1900;
  // Months count from 0, so 11 is December; the -1 below lets mktime work out daylight saving
  // itself.
  local.tm_mon = 11;
  local.tm_mday = 25;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

void FakeEventPump::processEvents(std::chrono::milliseconds limit) {
  ++calls;
  // With a step of 50 ms, a limit of 20 moves the clock by 20 and a limit of 100 by 50. It moves
  // before onEvents, which therefore sees the new time.
  clock += std::min(step, limit);
  if (onEvents) onEvents();
}

std::vector<JournalLine> FakeJournal::startingWith(const std::string& start) const {
  std::vector<JournalLine> found;
  for (const JournalLine& line : lines) {
    if (line.text.starts_with(start)) found.push_back(line);
  }
  return found;
}

}  // namespace vardenkol::testing
