#pragma once

#include "journal/linux/background_journal.h"

namespace vardenkol {

// Qt's own messages go to the journal, at their priority, from here until the object goes;
// a fatal one is written out before Qt aborts.
class QtMessagesToJournal {
 public:
  explicit QtMessagesToJournal(BackgroundJournal& journal);
  ~QtMessagesToJournal();
  QtMessagesToJournal(const QtMessagesToJournal&) = delete;
  QtMessagesToJournal& operator=(const QtMessagesToJournal&) = delete;
};

}  // namespace vardenkol
