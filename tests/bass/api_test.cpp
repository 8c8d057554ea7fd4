// The C API's contract: results and error codes of every call, with and without a device.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "bass.h"
#include "capture_session.h"
#include "file_bytes.h"

namespace bass_test {
namespace {

using namespace std::chrono_literals;

// Valid speaker flags for the calls whose refusal, if any, must come from something else.
constexpr std::uint32_t front_left = BASS_PAIR_FRONT | BASS_MEMBER_LEFT;

TEST(Api, VersionIsTwoPointOne) {
  EXPECT_EQ(BASS_GetVersion(), 0x00010002U);
}

// Creating and freeing a device's state report that nothing is initialised, but play and is-active
// look up the handle and report that as invalid. The sound file is a good one, so only the lack of
// a device can cause the first refusal.
TEST(Api, CallsBeforeInitFail) {
  test_support::TemporaryDirectory dir;
  const std::string wav =
      write_sound(dir.file("a.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000, pattern(100));
  EXPECT_EQ(BASS_StreamCreateFile(0, wav.c_str(), 0, 0, front_left), 0U);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERR_NOT_INITIALISED);
  EXPECT_EQ(BASS_Free(), 0);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERR_NOT_INITIALISED);
  EXPECT_EQ(BASS_ChannelPlay(1, 0), 0);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERR_INVALID_HANDLE);
  EXPECT_EQ(BASS_ChannelIsActive(1), 0U);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERR_INVALID_HANDLE);
  // Freeing handle 0 succeeds even without a device, unlike freeing an unknown handle.
  EXPECT_EQ(BASS_StreamFree(0), 1);
}

struct BadInit {
  const char* name;
  int device;
  std::uint32_t rate;
  std::uint32_t flags;
  int code;
};

// Test names show the case's name, not its bytes.
void PrintTo(const BadInit& value, std::ostream* out) {
  *out << value.name;
}

class InitRefused : public testing::TestWithParam<BadInit> {};

TEST_P(InitRefused, WithItsCode) {
  // Held in a named variable so that it lasts to the end of the test.
  const auto capture = bass_test::Capture::install(1s);
  EXPECT_EQ(BASS_Init(GetParam().device, GetParam().rate, GetParam().flags, nullptr, nullptr), 0);
  EXPECT_EQ(BASS_ErrorGetCode(), GetParam().code);
  // Comes after the error code is read, because this failing call sets a code of its own.
  EXPECT_EQ(BASS_Free(), 0) << "nothing was initialised";
}

// Each case differs in one argument from the call with device 1, 48000 and BASS_INIT_SEVEN_ONE
// that succeeds elsewhere in this file, so the code can be traced to that argument.
INSTANTIATE_TEST_SUITE_P(
    Api, InitRefused,
    testing::Values(
        BadInit{"NoSoundDevice", 0, 48000, BASS_INIT_SEVEN_ONE, BASS_ERR_NO_SUCH_DEVICE},
        BadInit{"SecondDevice", 2, 48000, BASS_INIT_SEVEN_ONE, BASS_ERR_NO_SUCH_DEVICE},
        BadInit{"SystemDefault", -1, 48000, BASS_INIT_SEVEN_ONE, BASS_ERR_NO_SUCH_DEVICE},
        BadInit{"UnknownFlag", 1, 48000, BASS_INIT_SEVEN_ONE | 1, BASS_ERR_ILLEGAL_PARAMETER},
        BadInit{"ZeroRate", 1, 0, BASS_INIT_SEVEN_ONE, BASS_ERR_ILLEGAL_PARAMETER}),
    [](const auto& info) { return info.param.name; });

using ApiSession = CaptureSession;

// The fixture has already initialised the device, which is why the first call here counts as the
// second. The refused call must leave the first device in place, as the successful free after it
// shows.
TEST_F(ApiSession, SecondInitFailsUntilFree) {
  EXPECT_EQ(BASS_Init(1, 48000, BASS_INIT_SEVEN_ONE, nullptr, nullptr), 0);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERR_ALREADY_INITIALISED);
  EXPECT_EQ(BASS_Free(), 1);
  // A call that succeeds clears the code left by the earlier failure.
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_NO_ERROR);
  EXPECT_EQ(BASS_Free(), 0);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERR_NOT_INITIALISED);
  // Flags of 0 are accepted as well; BASS_INIT_SEVEN_ONE is not required.
  EXPECT_EQ(BASS_Init(1, 48000, 0, nullptr, nullptr), 1);
}

// Takes three handles, frees the device, initialises it again and takes three more. All six must
// differ, so neither freeing a stream nor freeing the device may restart the numbering. A stale
// handle kept by a caller can then never reach a newer stream.
TEST_F(ApiSession, HandlesAreNeverReused) {
  const std::string wav =
      write_sound(dir.file("a.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000, pattern(100));
  std::set<std::uint32_t> seen;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 3; ++i) {
      const std::uint32_t handle = BASS_StreamCreateFile(0, wav.c_str(), 0, 0, front_left);
      ASSERT_NE(handle, 0U);
      // insert reports false in second when the value was already in the set.
      EXPECT_TRUE(seen.insert(handle).second) << handle << " handed out twice";
      ASSERT_EQ(BASS_StreamFree(handle), 1);
    }
    BASS_Free();
    ASSERT_EQ(BASS_Init(1, 48000, BASS_INIT_SEVEN_ONE, nullptr, nullptr), 1);
  }
}

TEST_F(ApiSession, FreedHandleIsDeadEverywhere) {
  const std::string wav =
      write_sound(dir.file("a.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000, pattern(100));
  const std::uint32_t handle = BASS_StreamCreateFile(0, wav.c_str(), 0, 0, front_left);
  ASSERT_NE(handle, 0U);
  ASSERT_EQ(BASS_StreamFree(handle), 1);
  EXPECT_EQ(BASS_ChannelPlay(handle, 0), 0);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERR_INVALID_HANDLE);
  EXPECT_EQ(BASS_ChannelIsActive(handle), 0U);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERR_INVALID_HANDLE);
  // A second free of the same handle is an error, whereas the free of handle 0 at the end
  // succeeds.
  EXPECT_EQ(BASS_StreamFree(handle), 0);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERR_INVALID_HANDLE);
  EXPECT_EQ(BASS_ChannelPlay(0, 0), 0);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERR_INVALID_HANDLE);
  EXPECT_EQ(BASS_StreamFree(0), 1);
}

// The device is initialised again before the old handle is tried, so the refusal shows that the
// stream went with its device and not merely that no device is open.
TEST_F(ApiSession, StreamsOfAFreedDeviceAreGone) {
  const std::string wav =
      write_sound(dir.file("a.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000, pattern(100));
  const std::uint32_t handle = BASS_StreamCreateFile(0, wav.c_str(), 0, 0, front_left);
  ASSERT_NE(handle, 0U);
  BASS_Free();
  ASSERT_EQ(BASS_Init(1, 48000, BASS_INIT_SEVEN_ONE, nullptr, nullptr), 1);
  EXPECT_EQ(BASS_ChannelPlay(handle, 0), 0);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERR_INVALID_HANDLE);
}

// Each refused file, made by the test from these bytes (or a directory, or nothing).
struct BadFile {
  const char* name;
  // Chooses how the test makes the path: from content, as a directory, not at all, or as real FLAC
  // data.
  enum { bytes, directory, missing, flac } kind;
  // Used only for the bytes kind; the other cases leave it empty.
  std::string content;
  int code;
};

// Test names show the case's name, not its bytes.
void PrintTo(const BadFile& value, std::ostream* out) {
  *out << value.name;
}

// The RIFF size counts the 4 bytes of "WAVE" plus the chunks: a 24-byte fmt chunk and an 8-byte
// empty data chunk give 4 + 32 = 36. Only the lowest size byte is filled in, so the chunks may
// take at most 251 bytes. The three zero bytes need an explicit length, since a string made from a
// bare literal would stop at the first one.
std::string riff(const std::string& fmt_and_data) {
  const auto size = static_cast<char>(4 + fmt_and_data.size());
  return std::string("RIFF") + size + std::string("\0\0\0", 3) + "WAVE" + fmt_and_data;
}

// A PCM 16-bit mono 48 kHz fmt chunk.
const std::string fmt_chunk =
    std::string("fmt \x10\0\0\0\x01\0\x01\0\x80\xbb\0\0\0\x77\x01\0\x02\0\x10\0", 24);

class FileRefused : public CaptureSession, public testing::WithParamInterface<BadFile> {};

// Makes the file anew in the fixture's directory for each case, always as sound.wav, so that the
// name gives no hint of what is wrong with it.
TEST_P(FileRefused, WithItsCode) {
  const BadFile& bad = GetParam();
  std::string path = dir.file("sound.wav");
  switch (bad.kind) {
    case BadFile::bytes:
      test_support::WriteBytes(path, bad.content);
      break;
    case BadFile::directory:
      std::filesystem::create_directory(path);
      break;
    case BadFile::missing:
      // Nothing is made, so the path leads nowhere.
      break;
    case BadFile::flac:
      // Real FLAC data under a .wav name: the content decides, not the extension.
      write_sound(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 48000, pattern(1000));
      break;
  }
  EXPECT_EQ(BASS_StreamCreateFile(0, path.c_str(), 0, 0, front_left), 0U);
  EXPECT_EQ(BASS_ErrorGetCode(), bad.code);
}

// The codes split in two: a path that cannot be opened as a file, and a file that opens but holds
// no usable sound. TruncatedHeader keeps 30 of 36 bytes, which is 12 of RIFF header, 8 of chunk
// header and 10 of the 16 format bytes. NoFrames has a whole header and a data chunk of length 0,
// so even a well-formed file is refused when there is nothing to play.
const BadFile bad_files[] = {
    BadFile{"Missing", BadFile::missing, "", BASS_ERR_CANNOT_OPEN_FILE},
    BadFile{"Directory", BadFile::directory, "", BASS_ERR_CANNOT_OPEN_FILE},
    BadFile{"Empty", BadFile::bytes, "", BASS_ERR_UNSUPPORTED_FILE},
    BadFile{"Text", BadFile::bytes, "these are not the sounds you are looking for\n",
            BASS_ERR_UNSUPPORTED_FILE},
    BadFile{"TruncatedHeader", BadFile::bytes, riff(fmt_chunk).substr(0, 30),
            BASS_ERR_UNSUPPORTED_FILE},
    BadFile{"DamagedFormatChunk", BadFile::bytes,
            riff("fmt \x10\0\0\0" + std::string(16, '\xff') + std::string("data\0\0\0\0", 8)),
            BASS_ERR_UNSUPPORTED_FILE},
    BadFile{"NoFrames", BadFile::bytes, riff(fmt_chunk + std::string("data\0\0\0\0", 8)),
            BASS_ERR_UNSUPPORTED_FILE},
#ifndef _WIN32  // Windows's libsndfile is built without FLAC, so the test cannot write one
    BadFile{"FlacNamedWav", BadFile::flac, "", BASS_ERR_UNSUPPORTED_FILE},
#endif
};

INSTANTIATE_TEST_SUITE_P(Api, FileRefused, testing::ValuesIn(bad_files),
                         [](const auto& info) { return info.param.name; });

// The arguments of one call besides the path, which is the same good sound for every case.
struct BadCall {
  const char* name;
  int mem;
  std::uint64_t offset;
  std::uint64_t length;
  std::uint32_t flags;
};

// Test names show the case's name, not its bytes.
void PrintTo(const BadCall& value, std::ostream* out) {
  *out << value.name;
}

class CreateRefused : public CaptureSession, public testing::WithParamInterface<BadCall> {};

TEST_P(CreateRefused, AsIllegalParameter) {
  // The file exists and is valid, so the refusal can come only from the other arguments.
  const std::string wav =
      write_sound(dir.file("a.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000, pattern(100));
  const BadCall& call = GetParam();
  EXPECT_EQ(BASS_StreamCreateFile(call.mem, wav.c_str(), call.offset, call.length, call.flags), 0U);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERR_ILLEGAL_PARAMETER);
}

// The first three cases show that memory sources, offsets and lengths are refused. The others are
// about flags: exactly one member of an existing pair must be named, and no unknown bit may be
// added even when the speaker itself is valid.
const BadCall bad_calls[] = {
    BadCall{"FromMemory", 1, 0, 0, front_left},
    BadCall{"Offset", 0, 44, 0, front_left},
    BadCall{"Length", 0, 0, 100, front_left},
    BadCall{"NoSpeaker", 0, 0, 0, 0},
    BadCall{"PairWithoutMember", 0, 0, 0, BASS_PAIR_FRONT},
    BadCall{"BothMembers", 0, 0, 0, BASS_PAIR_FRONT | BASS_MEMBER_LEFT | BASS_MEMBER_RIGHT},
    BadCall{"NoSuchPair", 0, 0, 0, 0x15000000},
    BadCall{"OtherFlag", 0, 0, 0, front_left | 0x4},
#ifndef _WIN32  // UTF-16 paths are Windows's alone
    BadCall{"UnicodePath", 0, 0, 0, front_left | BASS_UNICODE},
#endif
};

INSTANTIATE_TEST_SUITE_P(Api, CreateRefused, testing::ValuesIn(bad_calls),
                         [](const auto& info) { return info.param.name; });

#ifdef _WIN32
// With BASS_UNICODE the path is UTF-16, so a name that the ANSI code page cannot hold still
// reaches its file, and a refused one keeps its code.
TEST_F(ApiSession, UnicodePathReachesAnyName) {
  const std::filesystem::path sound = dir.path() / L"\u03a9-\u65e5-\u00e9.wav";
  // write_sound takes a narrow path, so the sound is written under a plain name first and then
  // renamed to the one under test.
  std::filesystem::rename(
      write_sound(dir.file("a.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000, pattern(100)),
      sound);
  // On Windows path::c_str() yields wchar_t text, which is the UTF-16 that the flag announces.
  EXPECT_NE(BASS_StreamCreateFile(0, sound.c_str(), 0, 0, front_left | BASS_UNICODE), 0U)
      << BASS_ErrorGetCode();
  // The second entry is the test's directory itself, so a missing file and a directory give the
  // same code as they do with narrow paths.
  const std::filesystem::path refused[] = {dir.path() / L"\u03a9-weg.wav", dir.path()};
  for (const std::filesystem::path& path : refused) {
    EXPECT_EQ(BASS_StreamCreateFile(0, path.c_str(), 0, 0, front_left | BASS_UNICODE), 0U);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERR_CANNOT_OPEN_FILE);
  }
}
#endif

}  // namespace
}  // namespace bass_test
