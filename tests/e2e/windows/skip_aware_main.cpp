// The main of the tests that run Windows programs under wine: a run in which every case was
// skipped (wine or the sound server cannot run here) ends with 77, which ctest reports as a
// skip, where gtest's own main would end with 0, a pass.

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  const testing::UnitTest& run = *testing::UnitTest::GetInstance();
  const bool allSkipped =
      run.test_to_run_count() > 0 && run.skipped_test_count() == run.test_to_run_count();
  return status == 0 && allSkipped ? 77 : status;
}
