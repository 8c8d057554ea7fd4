// A bass.dll that is no complete library of this machine (a copy cut short, a damaged
// header) is refused before the loader maps it: the load throws, the process lives on, and
// the start-up shows the wrong-library box. Each case is a damaged copy of the real bass.dll.

#include <elf.h>
#include <link.h>

#include <gmock/gmock.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>

#include "audio/bass_library.h"
#include "audio/linux/library_file.h"
#include "controller_fixture.h"
#include "core/failure.h"
#include "file_bytes.h"

namespace vardenkol::testing {
namespace {

using Header = ElfW(Ehdr);

// The real library's bytes, changed by `damage`.
struct Damage {
  // Also the suffix of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::function<void(std::string& bytes)> apply;
  // Looked for in the check's answer, in the exception of the load and in the journal line.
  const char* reason;  // a part of what the refusal says
};

// GoogleTest finds this by its name and prints the case's name instead of the raw bytes of the
// struct.
void PrintTo(const Damage& damage, std::ostream* out) {
  *out << damage.name;
}

// The reference points into the string's own buffer: writing through it damages the copy, and a
// resize may leave it dangling. The string must still hold a whole header.
Header& HeaderOf(std::string& bytes) {
  return *reinterpret_cast<Header*>(bytes.data());
}

// The end of the last byte any segment declares.
std::size_t SegmentsEnd(std::string& bytes) {
  // Reads the header unchecked, so it is for bytes that are still undamaged.
  const Header& header = HeaderOf(bytes);
  std::size_t end = 0;
  for (int at = 0; at < header.e_phnum; ++at) {
    const auto* segment = reinterpret_cast<const ElfW(Phdr)*>(bytes.data() + header.e_phoff) + at;
    // Takes the largest end, whatever the order of the segments: one at offset 0 with 1000 bytes
    // and one at 4096 with 500 give 4596. The size in the file counts, not the size in memory.
    end = std::max<std::size_t>(end, segment->p_offset + segment->p_filesz);
  }
  return end;
}

// The expected reasons also fix the order of the checks. The section table reaches the last byte,
// so the cut to 40000 bytes loses it too, yet the reason must be the segments. The class case
// flips 1 and 2 by XOR with 3, so it works from either class.
const Damage kDamages[] = {
    {"CutTo40000Bytes", [](std::string& bytes) { bytes.resize(40000); }, "is cut short"},
    {"CutInsideTheHeader", [](std::string& bytes) { bytes.resize(40); }, "no ELF header"},
    {"CutInsideTheSegmentTable",
     [](std::string& bytes) { bytes.resize(HeaderOf(bytes).e_phoff + 10); },
     "segment table lies outside"},
    {"CutOneByteShortOfItsSegments",
     [](std::string& bytes) { bytes.resize(SegmentsEnd(bytes) - 1); }, "is cut short"},
    {"CutOneByteShortOfItsSectionTable", [](std::string& bytes) { bytes.resize(bytes.size() - 1); },
     "section table lies outside"},
    {"Empty", [](std::string& bytes) { bytes.clear(); }, "no ELF header"},
    {"AnotherMachine", [](std::string& bytes) { HeaderOf(bytes).e_machine ^= 0x5a; },
     "another architecture"},
    {"AnotherClass",
     [](std::string& bytes) { HeaderOf(bytes).e_ident[EI_CLASS] ^= ELFCLASS32 ^ ELFCLASS64; },
     "another architecture"},
    {"AnExecutable", [](std::string& bytes) { HeaderOf(bytes).e_type = ET_EXEC; },
     "no shared library"},
    {"SegmentTableFarAway", [](std::string& bytes) { HeaderOf(bytes).e_phoff = bytes.size() * 2; },
     "segment table lies outside"},
    {"ASegmentBeyondTheEnd",
     [](std::string& bytes) {
       auto* first = reinterpret_cast<ElfW(Phdr)*>(bytes.data() + HeaderOf(bytes).e_phoff);
       // With an offset of 64 the 64-bit sum would come out as 63, which looks well inside the
       // file.
       first->p_filesz = ~ElfW(Xword){0};  // offset plus size wraps around
     },
     "is cut short"},
};

class DamagedLibrary : public ControllerTest, public ::testing::WithParamInterface<Damage> {
 protected:
  void SetUp() override {
    std::string bytes = test_support::ReadBytes(REAL_BASS);
    // In a shorter library the resize to 40000 would add zeros instead of cutting.
    ASSERT_GT(bytes.size(), 40000u);
    // Only the bytes in memory change; the real library stays as it is.
    GetParam().apply(bytes);
    test_support::WriteBytes(library_path, bytes);
  }

  const std::string library_path = (directory / "bass.dll").string();
  BassLibrary library;
  Controller realController{directory.string(), Platform{window, boxes, dialog, port, library,
                                                         settings, events, exit, journal}};
};

TEST_P(DamagedLibrary, IsRefusedBeforeItIsLoaded) {
  EXPECT_THAT(WhyNoCompleteLibrary(library_path), ::testing::HasSubstr(GetParam().reason));
  // Caught by hand rather than with EXPECT_THROW, because the message is checked too.
  try {
    library.load(library_path);
    ADD_FAILURE() << "loaded";
  } catch (const Failure& failure) {
    EXPECT_THAT(failure.what(), ::testing::HasSubstr(GetParam().reason));
  }
  // After the refusal a library call must throw as well, not run into a function that was never
  // loaded.
  EXPECT_THROW(library.BASS_GetVersion(), Failure);
}

TEST_P(DamagedLibrary, GetsTheWrongLibraryBoxAtStartUpAndItsReasonInTheJournal) {
  // Starts at 0, so a Form_Load that returns without ending the program fails the check for 1.
  int exitCode = 0;
  try {
    realController.Form_Load();
  } catch (const ProgramEnded& ended) {
    exitCode = ended.exitCode;
  }
  EXPECT_EQ(exitCode, 1);
  // ElementsAre allows exactly one box, and its text is the same for every damage.
  EXPECT_THAT(boxes.shown, ::testing::ElementsAre(ShownBox{"BASS version 2.1 was not loaded",
                                                           "Incorrect BASS.DLL", BoxIcon::None}));
  // The journal tells why, before the box.
  const auto refused = journal.startingWith("bass.dll refused: ");
  // An assertion, since the next line reads the first entry.
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_THAT(refused[0].text, ::testing::HasSubstr(GetParam().reason));
}

INSTANTIATE_TEST_SUITE_P(Copies, DamagedLibrary, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return info.param.name; });

TEST(CompleteLibrary, TheRealLibraryAndItsStandInsAreComplete) {
  // The counterpart of the damages: a check that grew too strict would fail here.
  for (const char* path : {REAL_BASS, STAND_IN_V21, STAND_IN_MISSING_CALL}) {
    EXPECT_EQ(WhyNoCompleteLibrary(path), "") << path;
  }
}

}  // namespace
}  // namespace vardenkol::testing
