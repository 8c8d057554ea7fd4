/*
 * Keeps each thread's code apart, 0 until that thread sets one.
 */
#include "bass/last_error.h"

namespace bass {

namespace {
thread_local int code_of_this_thread = 0;
}

void set_last_error(int code) {
  code_of_this_thread = code;
}

int last_error() {
  return code_of_this_thread;
}

}  // namespace bass
