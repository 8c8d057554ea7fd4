/*
 * Puts a test's opener and stream head into the library's setup, and resets that setup when the
 * installing guard goes.
 */
#include "installed_output.h"

namespace bass_test {

OpenerInPlace::OpenerInPlace(bass::OutputOpener opener, std::chrono::milliseconds stream_head)
    : installed_(true) {
  bass::use_setup({std::move(opener), stream_head});
}

OpenerInPlace::~OpenerInPlace() {
  if (installed_) bass::use_setup({});
}

}  // namespace bass_test
