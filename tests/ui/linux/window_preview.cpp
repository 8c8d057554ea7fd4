// Shows the window on its own, to look at its layout; given a path, saves a screenshot of
// it there and quits.
#include <QApplication>
#include <QTimer>

#include "ui/linux/fonts.h"
#include "ui/linux/frm_speakers.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  vardenkol::InstallFontSubstitutes();
  vardenkol::FrmSpeakers window;
  window.show();

  const QStringList arguments = app.arguments();
  if (arguments.size() > 1) {
    QTimer::singleShot(std::chrono::milliseconds(500), [&window, path = arguments[1]] {
      QApplication::exit(window.grab().save(path) ? 0 : 1);
    });
  }
  return app.exec();
}
