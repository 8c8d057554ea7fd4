// The installer's check: looks at the program directory and at this user's session, prints
// one line per check, and ends with 0 only when every check passed.
//
//   vardenkol-check [PROGRAM-DIRECTORY]    (by default the directory it is installed in)

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "program_directory_checks.h"
#include "session_checks.h"
#include "sound_server_checks.h"

namespace {

using vardenkol::check::Check;

std::string OwnDirectory() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).parent_path().string();
}

void Print(const Check& check) {
  std::printf("%s %s: %s\n", check.passed ? "[ ok ]" : "[FAIL]", check.subject.c_str(),
              check.found.c_str());
  if (!check.passed) std::printf("         fix: %s\n", check.fix.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: %s [program directory]\n", argv[0]);
    return 2;
  }
  const std::string directory = argc == 2 ? argv[1] : OwnDirectory();
  std::printf("checking %s\n", directory.c_str());

  using namespace vardenkol::check;
  std::vector<Check> checks = SoundServerChecks();
  checks.push_back(LibraryCheck(directory));
  checks.push_back(PortCheck(directory));
  checks.push_back(RealTimeCheck());
  checks.push_back(StartAtLoginCheck());
  for (Check& sound : SoundChecks(directory)) checks.push_back(std::move(sound));

  bool allPassed = true;
  for (const Check& check : checks) {
    Print(check);
    allPassed = allPassed && check.passed;
  }
  std::printf(allPassed ? "all checks passed\n" : "some checks failed\n");
  return allPassed ? 0 : 1;
}
