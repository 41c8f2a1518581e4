#pragma once
// The notifier of the program: message boxes and input boxes over the active window.

#include "core/base/notifier.h"

class NotificaMessageBox : public Notifier
{
  public:
    void information(const QString &t) override;
    void warning(const QString &t) override;
    void error(const QString &t) override;
    bool confirm(const QString &t) override;
    bool input(const QString &titolo, const QString &domanda, QString &valore) override;
    Salvataggio saveChanges(const QString &t) override;
    Versione chooseVersion(const QString &t) override;
};
