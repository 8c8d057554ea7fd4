/*
 * Keeps one directory for the object's lifetime, so wineRunOptions() gives the same path whichever
 * BoxDriver is plugged in.
 */
#include "com_one_box.h"

namespace test_windows {

ComOneBox::ComOneBox(std::chrono::milliseconds answerDelay) : answerDelay_(answerDelay) {
  plugIn();
}

std::vector<std::string> ComOneBox::wineRunOptions() const {
  return {"--com1", (home_.path() / "com1").string()};
}

void ComOneBox::plugIn() {
  box_ = std::make_unique<e2e::BoxDriver>(home_.path(), answerDelay_);
}

}  // namespace test_windows
