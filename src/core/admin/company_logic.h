#pragma once
// The companies of TB_DITTA: the row of the company card with its electronic-invoice choices
// and its bank accounts (TB_DITTA_BANCA), and the list of the company chooser.

#include "platform/db/dataset.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

// What a combo of the card shows: whether it shows a text, and the code of its item.
struct SceltaCombo {
    bool conTesto = false;
    QString codice;
};

// COLORE holds a colour as the original stored it (red in the low byte, then green and blue);
// 0 is no colour.
QColor COLORE_DA_INTERO(int colore);
int INTERO_DA_COLORE(const QColor &colore);

class SchedaDitta : public QObject
{
    Q_OBJECT
  public:
    explicit SchedaDitta(QObject *parent = nullptr);

    db::Query Q_SCHEDA;       // the company row, live
    db::Query Q_BANCHE;       // its bank accounts, live; ST_BANCA, ST_PREDEFINITO, ST_TIPOSCADENZA
    db::Query Q_TIPOSCADENZA; // the due-date kinds

    // The row of the company; true when it exists.
    bool APRI_DITTA(int codice);
    // Throws, with the reason, when a VAT number typed for the company cannot be one.
    static void CONTROLLA_PARTITA_IVA_DITTA(const QString &partitaIva);
    // The company a single-company card opens on: the code when it names a company, else the
    // first company of the archive (so that saving it never adds a second one), else 0.
    static int DITTA_DA_APRIRE(int codice);
    // The code of the row shown (also of a new row not yet saved); 0 without a row.
    int CODICE() const;
    bool IN_MODIFICA() const;
    // A new row with the next free code.
    void NUOVA_DITTA();
    // Posts the row in edit: installation code, the combos' codes (the regime and the third
    // intermediary only when their combo shows a text; the intermediary 0 when it shows none);
    // the company saved becomes the current one, the letterhead query follows it and the
    // settings keep it for the next start.
    void SALVA(const SceltaCombo &regime, const SceltaCombo &intermediario, const SceltaCombo &terzo);
    void ANNULLA();

    // The company's bank accounts and the list of due-date kinds.
    void APRI_BANCHE();
    // A new account of the company, with the bank the chooser gives and not preferred.
    void AGGIUNGI_BANCA();
    // Toggles "preferred" on the current account (only while the list is not being edited).
    void CAMBIA_PREDEFINITA();
    // The due-date kind of the current account.
    void IMPOSTA_TIPO_SCADENZA(int codice);
    // Due-date kinds by code, in the order of their names.
    QList<QPair<int, QString>> TIPI_SCADENZA() const { return m_tipi; }

  private:
    void calcolaBanca(db::DataSet &ds);
    QList<QPair<int, QString>> m_tipi;
    QHash<int, QString> m_banche; // ST_BANCA by bank code, read once
};

class ElencoDitte : public QObject
{
    Q_OBJECT
  public:
    explicit ElencoDitte(QObject *parent = nullptr);

    db::Query Q_ELENCO;

    void APRI();
    int CODICE_RIGA();
    // The background of a row (invalid for COLORE 0).
    QColor COLORE_RIGA(int riga);
    // The current row becomes the current company: letterhead query and settings follow.
    void SELEZIONA();
};
