// Faults inside the library end as error codes, never as a crash or an exception in the
// caller: a device output that throws, or one whose layout does not fit its frames.

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "bass.h"
#include "capture_output.h"

namespace bass_test {
namespace {

using namespace std::chrono_literals;

struct InnerFault {
  const char* name;
  std::function<OpenerInPlace()> install;  // puts the faulty output in the device's place
  int code;
};

void PrintTo(const InnerFault& value, std::ostream* out) {
  *out << value.name;
}

template <typename Thrown>
std::function<OpenerInPlace()> output_throwing(Thrown thrown) {
  return [thrown] {
    return OpenerInPlace([thrown](std::uint32_t, int) -> bass::OpenedOutput { throw thrown; });
  };
}

std::function<OpenerInPlace()> layout_of_size(std::size_t slots) {
  return [slots] {
    return Capture::install(1s, std::vector<std::optional<bass::Speaker>>(slots, std::nullopt))
        .opener();
  };
}

class InnerFaults : public testing::TestWithParam<InnerFault> {
 protected:
  void TearDown() override { BASS_Free(); }
};

TEST_P(InnerFaults, BecomeTheCallsErrorCode) {
  const OpenerInPlace faulty = GetParam().install();
  int result = 1;
  EXPECT_NO_THROW(result = BASS_Init(1, 48000, BASS_INIT_SEVEN_ONE, nullptr, nullptr));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(BASS_ErrorGetCode(), GetParam().code);
  EXPECT_EQ(BASS_Free(), 0) << "nothing was initialised";
}

INSTANTIATE_TEST_SUITE_P(
    Bass, InnerFaults,
    testing::Values(
        InnerFault{"OutOfMemory", output_throwing(std::bad_alloc()), BASS_ERR_OUT_OF_MEMORY},
        InnerFault{"AnyOtherException", output_throwing(std::runtime_error("broken")),
                   BASS_ERR_UNKNOWN},
        InnerFault{"NotAnException", output_throwing(42), BASS_ERR_UNKNOWN},
        InnerFault{"LayoutShorterThanTheFrame", layout_of_size(3), BASS_ERR_DEVICE_FORMAT},
        InnerFault{"LayoutLongerThanTheFrame", layout_of_size(9), BASS_ERR_DEVICE_FORMAT}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace bass_test
