#pragma once

namespace vardenkol {

// One installation runs once: a named object of the session, named for the executable's
// path, that lives as long as any process of this installation holds it (the watcher and
// the program both do, so that neither alone leaves room for a second copy).
class InstallationLock {
 public:
  InstallationLock();
  ~InstallationLock();
  InstallationLock(const InstallationLock&) = delete;
  InstallationLock& operator=(const InstallationLock&) = delete;

  // Whether another process of this installation held it first.
  bool heldElsewhere() const { return heldElsewhere_; }

 private:
  void* handle_;
  bool heldElsewhere_;
};

// Brings the installation's running main window (of `windowClass`), or the box it shows,
// to the front. False when no such window is found.
bool BringRunningWindowToFront(const wchar_t* windowClass);

}  // namespace vardenkol
