/*
 * Routes Qt's messages through a single process-wide handler into the journal that a file-level
 * pointer names. One object at a time: a second one takes over the pointer, and the first of them
 * to go ends the routing for both.
 */
#include "journal/linux/qt_messages.h"

#include <QString>
#include <QtGlobal>

namespace vardenkol {
namespace {

// Qt takes a plain function: the journal it writes to stands here.
BackgroundJournal* journal = nullptr;

Priority PriorityOf(QtMsgType type) {
  switch (type) {
    case QtDebugMsg:
    case QtInfoMsg:
      return Priority::Info;
    case QtWarningMsg:
      return Priority::Warning;
    case QtCriticalMsg:
    case QtFatalMsg:
      break;
  }
  return Priority::Error;
}

void WriteMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  journal->write(PriorityOf(type), "Qt: " + message.toStdString());
  if (type == QtFatalMsg) journal->finish(std::chrono::milliseconds(500));
}

}  // namespace

QtMessagesToJournal::QtMessagesToJournal(BackgroundJournal& to) {
  journal = &to;
  qInstallMessageHandler(WriteMessage);
}

QtMessagesToJournal::~QtMessagesToJournal() {
  // The handler goes first, so that no message newly handed to it meets a null journal.
  qInstallMessageHandler(nullptr);
  journal = nullptr;
}

}  // namespace vardenkol
