/*
 * Builds dialog buttons wired to commands, each click running its command through ESEGUI_PROTETTO.
 * BARRA_COMANDI assembles a row of such buttons, then a stretch, then a close button that accepts
 * the dialog.
 */
#include "core/ui/command_buttons.h"

#include "core/ui/protected_command.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>

void COLLEGA_COMANDO(QAbstractButton *bottone, const std::function<void()> &comando)
{
    // The command is copied into the lambda, and the button is the connection's context, so the
    // connection ends when the button is destroyed.
    QObject::connect(bottone, &QAbstractButton::clicked, bottone, [comando] { ESEGUI_PROTETTO(comando); });
}

QPushButton *BOTTONE_COMANDO(QWidget *padre, QLayout *riga, const QString &nome, const QString &testo,
                             const std::function<void()> &comando)
{
    auto *b = new QPushButton(testo, padre);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    COLLEGA_COMANDO(b, comando);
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

QHBoxLayout *BARRA_COMANDI(QDialog *finestra, const std::vector<ComandoBarra> &comandi)
{
    // The row has no parent; the caller must place it in the dialog's layout.
    auto *riga = new QHBoxLayout;
    for (const ComandoBarra &c : comandi)
        BOTTONE_COMANDO(finestra, riga, c.nome, c.testo, c.comando);
    riga->addStretch();
    riga->addWidget(BOTTONE_CHIUDI(finestra));
    return riga;
}
