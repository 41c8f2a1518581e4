#pragma once
// The program's application object: an error that no command caught is shown as a message and
// the program goes on, where Qt would end it.

#include <QApplication>

class ApplicazioneZup : public QApplication
{
  public:
    using QApplication::QApplication;
    bool notify(QObject *destinatario, QEvent *evento) override;

  private:
    bool m_segnalando = false;
};
