#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "audio/bass_library.h"
#include "bass.h"
#include "core/failure.h"
#include "stand_in_record.h"
#include "temporary_directory.h"

namespace {

using vardenkol::BassLibrary;
using vardenkol::Failure;

// True while the library at path is loaded in this process.
bool isLoaded(const char* path) {
  // RTLD_NOLOAD never loads anything, but a handle it does return counts as one more reference.
  // Without the dlclose below, the check itself would keep the library loaded.
  void* handle = ::dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  if (handle) ::dlclose(handle);
  return handle != nullptr;
}

// The stand-in's record of its last call; the stand-in must be loaded.
const StandInRecord& lastCall(const char* path) {
  void* handle = ::dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(handle, nullptr);
  auto* record = reinterpret_cast<StandInRecord* (*)()>(::dlsym(handle, "StandIn_Record"))();
  ::dlclose(handle);
  return *record;
}

TEST(BassLibrary, ForwardsEveryCallToTheLibrary) {
  BassLibrary bass;
  bass.load(STAND_IN_V21);
  const StandInRecord& record = lastCall(STAND_IN_V21);
  int window = 0;

  EXPECT_EQ(bass.BASS_GetVersion(), 0x00010002u);

  EXPECT_TRUE(bass.BASS_Init(1, 48000, BASS_INIT_SEVEN_ONE, &window));
  EXPECT_STREQ(record.call, "BASS_Init");
  EXPECT_EQ(record.device, 1);
  EXPECT_EQ(record.frequency, 48000u);
  EXPECT_EQ(record.flags, BASS_INIT_SEVEN_ONE);
  EXPECT_EQ(record.window, &window);
  EXPECT_EQ(record.clsid, nullptr);
  EXPECT_FALSE(bass.BASS_Init(0, 48000, 0, nullptr));

  EXPECT_TRUE(bass.BASS_Free());
  EXPECT_STREQ(record.call, "BASS_Free");
  EXPECT_EQ(bass.BASS_ErrorGetCode(), -1);

  // The high bit in the result shows that handles survive as unsigned 32-bit values.
  EXPECT_EQ(bass.BASS_StreamCreateFile("/s/a, b é.wav", 0x24000000), 0x80000001u);
  EXPECT_EQ(record.mem, 0);
  EXPECT_STREQ(record.file, "/s/a, b é.wav");
  EXPECT_EQ(record.offset, 0u);
  EXPECT_EQ(record.length, 0u);
  EXPECT_EQ(record.flags, 0x24000000u);

  EXPECT_TRUE(bass.BASS_StreamFree(7));
  EXPECT_EQ(record.handle, 7u);
  EXPECT_FALSE(bass.BASS_StreamFree(0));

  EXPECT_TRUE(bass.BASS_ChannelPlay(7, false));
  EXPECT_EQ(record.handle, 7u);
  EXPECT_EQ(record.restart, 0);
  bass.BASS_ChannelPlay(7, true);
  EXPECT_EQ(record.restart, 1);
  EXPECT_FALSE(bass.BASS_ChannelPlay(0, false));

  EXPECT_EQ(bass.BASS_ChannelIsActive(7), 8u);
  EXPECT_STREQ(record.call, "BASS_ChannelIsActive");
  EXPECT_EQ(record.handle, 7u);
}

TEST(BassLibrary, LoadsLibraryOfAnotherVersionAndReportsIt) {
  BassLibrary bass;
  bass.load(STAND_IN_WRONG_VERSION);
  EXPECT_EQ(bass.BASS_GetVersion(), 0x00020004u);
}

TEST(BassLibrary, UnloadsWhenItGoes) {
  {
    BassLibrary bass;
    bass.load(STAND_IN_V21);
    ASSERT_TRUE(isLoaded(STAND_IN_V21));
  }
  EXPECT_FALSE(isLoaded(STAND_IN_V21));
}

// The description of the failure a load throws; empty when it loads.
std::string loadFailure(BassLibrary& bass, const std::string& path) {
  try {
    bass.load(path);
  } catch (const Failure& failure) {
    return failure.what();
  }
  return {};
}

TEST(BassLibrary, RefusesWhatCannotBeBoundWhole) {
  const test_support::TemporaryDirectory directory;
  const std::string text = directory.file("bass.dll");
  // The temporary stream closes at the end of this statement, so the text is on disk before any
  // load.
  std::ofstream(text) << "not a library\n";

  const struct {
    std::string path;
    std::string reason;  // a part of the loader's reason
  } cases[] = {
      {STAND_IN_MISSING_CALL, "BASS_ChannelIsActive"},
      {text, text},
      {directory.file("missing/bass.dll"), directory.file("missing/bass.dll")},
  };
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path);
    BassLibrary bass;
    const std::string failure = loadFailure(bass, path);
    // Searching backwards from position 0 can match only there, so this tests for a prefix.
    EXPECT_EQ(failure.rfind("De audiobibliotheek kon niet worden geladen: ", 0), 0u) << failure;
    EXPECT_NE(failure.find(reason), std::string::npos) << failure;
    EXPECT_FALSE(isLoaded(path.c_str()));
    EXPECT_THROW(bass.BASS_GetVersion(), Failure);
  }
}

TEST(BassLibrary, EveryCallBeforeLoadFails) {
  BassLibrary bass;
  const std::function<void()> calls[] = {
      [&] { bass.BASS_GetVersion(); },
      [&] { bass.BASS_Init(1, 48000, 0, nullptr); },
      [&] { bass.BASS_Free(); },
      [&] { bass.BASS_ErrorGetCode(); },
      [&] { bass.BASS_StreamCreateFile("/s/a.wav", 0); },
      [&] { bass.BASS_StreamFree(0); },
      [&] { bass.BASS_ChannelPlay(0, false); },
      [&] { bass.BASS_ChannelIsActive(0); },
  };
  for (const auto& call : calls) EXPECT_THROW(call(), Failure);
}

}  // namespace
