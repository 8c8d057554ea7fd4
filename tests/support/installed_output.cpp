#include "installed_output.h"

#include "bass/default_output.h"
#include "bass/output_choice.h"

namespace bass_test {

OpenerInPlace::OpenerInPlace(bass::OutputOpener opener) : installed_(true) {
  bass::use_output(std::move(opener));
}

OpenerInPlace::~OpenerInPlace() {
  if (installed_) bass::use_output(bass::open_default_output);
}

}  // namespace bass_test
