/*
 * Connects Sender::Sent to an empty slot of a file-local QObject, whose moc output is included at
 * the end.
 */
#include "Signals.h"

namespace {
class Receiver : public QObject {
  Q_OBJECT
 public slots:
  void Take() {}
};
}  // namespace

void Connect(Sender* sender, Receiver* receiver) { QObject::connect(sender, &Sender::Sent, receiver, &Receiver::Take); }

#include "Signals.moc"
