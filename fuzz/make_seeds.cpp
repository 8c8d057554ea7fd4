// Writes the seed corpora of the fuzz targets into <directory>/{serial,settings,wav}.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "wav_files.h"

namespace {

namespace fs = std::filesystem;

// The stream is a temporary, so the file is flushed and closed before the call returns. Running
// again replaces a seed of the same name.
void writeSeed(const fs::path& path, const std::string& bytes) {
  // Binary mode and the string's own length keep CR, LF and NUL bytes as given.
  std::ofstream(path, std::ios::binary) << bytes;
}

// A serial record: what the fuzz target does next (kind) with these bytes.
std::string record(unsigned kind, const std::string& data = {}) {
  // The header byte holds the kind in its top three bits and the data's length in the low five, so
  // data may be 31 bytes at most; more would spill into the kind. record(3, "Yes") gives 0x63,
  // then the three letters.
  return std::string(1, static_cast<char>((kind << 5) | data.size())) + data;
}

// Sounds play on for this many ticks.
std::string playFor(unsigned ticks) {
  // The low five bits are the tick count itself, with no data after them: playFor(5) is the single
  // byte 0xE5, and 31 is the limit.
  return std::string(1, static_cast<char>((7u << 5) | ticks));
}

void serialSeeds(const fs::path& directory) {
  // Without data a record is its header alone, here one zero byte.
  const std::string fast = record(0, "");
  // The frame with a zero mask needs an explicit length, since a plain literal would end at its
  // NUL.
  writeSeed(directory / "answer-then-frames",
            record(3, "Yes") + record(0, "X\x05") + fast + fast + record(0, std::string("X\0", 2)) +
                record(1, "X") + record(2, "\xff") + playFor(5) + record(0, "XX"));
  // \x58 is the letter X, so after three bytes of noise the mask equals the frame's own marker.
  writeSeed(directory / "answer-split", record(3, "Ye") + record(3, "s") + record(0, "abcX\x58"));
  writeSeed(directory / "noise-flood", record(3, "Yes") + record(4, "no frame here") +
                                           record(4, "still none") + record(0, "X\x80"));
  writeSeed(directory / "lost-after-answer",
            record(3, "Yes") + record(0, "X\x01") + record(6) + record(0, "X\x02") + record(3));
  // Both frames share one record, whose header 0x04 counts all four bytes.
  writeSeed(directory / "two-frames-one-tick", record(5, "Yes") + record(0, "X\x0fX\xf0"));
}

void settingsSeeds(const fs::path& directory) {
  writeSeed(directory / "saved",
            "\"bass.dll\"\r\n\" \"\r\n\" \"\r\n\"settings.dat\"\r\n\" \"\r\n"
            "\" \"\r\n\" \"\r\n\" \"\r\n");
  writeSeed(directory / "three-lines", "\"bass.dll\"\r\n\"/nowhere.wav\"\r\n\"bass.dll\"\r\n");
  // Mixes bare LF with CRLF, and unquoted, unclosed, nested and empty quotes.
  writeSeed(directory / "other-forms",
            "bass.dll\n\"bass.dll\" trailing\n\"open\n\n"
            "a, \"b\", c\r\n\"say \"hi\"\"\r\n\"\"\r\n\" \"\r\n\"x\"\r\n");
  // The explicit length carries the string past its embedded NUL.
  writeSeed(directory / "nul-and-cr", std::string("\"bass\0.dll\"\r\n\"bass\r.dll\"\r\r\n", 26));
  writeSeed(directory / "long-line", "\"" + std::string(40000, 'a') + "\"\r\n\"bass.dll\"\r\n");
}

void wavSeeds(const fs::path& directory) {
  struct Sound {
    const char* name;
    int format;
    int channels;
    int rate;
    // Counted per channel, so the length in seconds is frames / rate: 24000 at 8000 Hz lasts 3 s.
    int frames;
  };
  const Sound sounds[] = {
      {"u8-mono-8k", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 8000, 64},
      {"s16-stereo-44k1", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 64},
      {"s24-mono-96k", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 96000, 64},
      {"s32-3ch-48k", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 3, 48000, 32},
      {"float-mono-22k", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 22050, 64},
      {"double-mono", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 1, 48000, 32},
      {"ulaw", SF_FORMAT_WAV | SF_FORMAT_ULAW, 1, 8000, 64},
      {"alaw", SF_FORMAT_WAV | SF_FORMAT_ALAW, 1, 8000, 64},
      {"ima-adpcm", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 8000, 1024},
      {"ms-adpcm", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 2, 8000, 1024},
      {"gsm", SF_FORMAT_WAV | SF_FORMAT_GSM610, 1, 8000, 320},
      {"extensible-8ch", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 8, 48000, 16},
      {"rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 1, 48000, 64},
      {"w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 1, 48000, 64},
      {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 48000, 256},
      {"aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 48000, 64},
      // Longer than the part of a file the library holds: the rest streams from disk.
      {"u8-mono-3s", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 8000, 24000},
      {"one-frame", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000, 1},
      {"slow-rate", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 1000, 16},
  };
  for (const Sound& sound : sounds) {
    // The tone is made for one channel, then spread over the sound's channels.
    const auto tone = bass_test::tone(440, sound.rate, sound.frames, 0.5F);
    bass_test::write_sound(directory / sound.name, sound.format, sound.channels, sound.rate,
                           bass_test::spread(tone, sound.channels));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  // Must come before the writers, because an ofstream does not create missing directories.
  // Existing ones are accepted.
  for (const char* target : {"serial", "settings", "wav"}) fs::create_directories(root / target);
  serialSeeds(root / "serial");
  settingsSeeds(root / "settings");
  wavSeeds(root / "wav");
  return 0;
}
