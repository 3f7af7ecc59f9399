/*
 * Declares a QObject whose only member is one argumentless signal, Sent, for moc to process.
 */
#pragma once
#include <QObject>

class Sender : public QObject {
  Q_OBJECT
 signals:
  void Sent();
};
