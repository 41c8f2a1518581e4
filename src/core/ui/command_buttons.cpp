#include "core/ui/command_buttons.h"

#include "core/ui/protected_command.h"

#include <QDialog>
#include <QLayout>
#include <QPushButton>

QPushButton *BOTTONE_COMANDO(QWidget *padre, QLayout *riga, const QString &nome, const QString &testo,
                             const std::function<void()> &comando)
{
    auto *b = new QPushButton(testo, padre);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, b, [comando] { ESEGUI_PROTETTO(comando); });
    riga->addWidget(b);
    return b;
}

QPushButton *BOTTONE_CHIUDI(QDialog *finestra)
{
    auto *chiudi = new QPushButton(QStringLiteral("&Chiudi"), finestra);
    chiudi->setObjectName(QStringLiteral("CHIUDI"));
    chiudi->setAutoDefault(false);
    QObject::connect(chiudi, &QPushButton::clicked, finestra, &QDialog::accept);
    return chiudi;
}
