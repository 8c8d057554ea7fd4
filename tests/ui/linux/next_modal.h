#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>

// Hands the modal dialog that the code under test is about to open to `act`, once its
// event loop runs. `act` must close it.
template <typename Dialog>
void onNextModal(std::function<void(Dialog&)> act) {
  QTimer::singleShot(0, [act] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      ADD_FAILURE() << "no modal dialog open";
      QApplication::exit(1);
      return;
    }
    act(*dialog);
  });
}
