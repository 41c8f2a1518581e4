#pragma once
// TFRM_PASSWORD: the masked dialog that sets a user's password (typed twice), and names the
// user when a new one is added.

#include <QDialog>
#include <memory>

namespace Ui
{
class TFRM_PASSWORD;
}

class TFRM_PASSWORD : public QDialog
{
    Q_OBJECT

  public:
    // utente empty: a new user, whose name is asked too.
    explicit TFRM_PASSWORD(const QString &utente, QWidget *parent = nullptr);
    ~TFRM_PASSWORD() override;

    QString UTENTE() const;
    QString PASSWORD() const;

  public slots:
    void accept() override;

  private:
    std::unique_ptr<Ui::TFRM_PASSWORD> ui;
    bool m_nuovo;
};
