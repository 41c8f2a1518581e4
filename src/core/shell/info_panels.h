#pragma once
// Compact cards of an account or an article: panels filled at run time with caption/value
// label pairs named "ETICHETTA" + suffix + "_" + name and "VALORE" + suffix + "_" + name.

#include "core/records/records.h"

#include <QColor>
#include <QString>

class QWidget;

// Layout of a value label. The builders use the fixed fonts below, not fontName/fontSize.
struct PARAMETRI_GRAFICI {
    Qt::Alignment allineamento = Qt::AlignLeft;
    int larghezza = 300;
    QColor sfondo = Qt::black;
    QString nomeFont = QStringLiteral("Arial Narrow");
    int dimensioneFont = 9;
    QColor coloreFont = QColor(0xFF, 0xFF, 0xFF);
};

// One caption/value pair on the parent; an empty caption gives the value label alone at left.
void CREA_ETICHETTA_VALORE(int left, int top, const PARAMETRI_GRAFICI &layout, const QString &caption,
                           const QString &valore, const QString &suffisso, const QString &nome,
                           QWidget *parent);
// The account's card on the panel (made visible); returns the loaded account.
void CREA_PANNELLO_ANAGRAFICA(int codice, QWidget *pannello, SCH_ANAGRAFICA &anagrafica);
// The article's card on the panel (its visibility is the caller's); returns the loaded article.
void CREA_PANNELLO_ARTICOLO(int codice, QWidget *pannello, SCH_ARTICOLO &articolo);
// Frees every label, among the panel's direct children, whose name contains the text.
void ELIMINA_ETICHETTE_PANNELLO(const QString &testo, QWidget *pannello);
