#pragma once
// The account card's logic: the live row of TB_ANAGRAFICA with its opening, defaults, posting
// steps and duplicate-key retry, the fiscal code, the internal code of installation 1068, the
// document causal, the field checks, the bank labels and the card's installation variants.

#include "core/data/commit_in_doubt.h"
#include "platform/db/dataset.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>

// How one installation lays out the account card.
struct VarianteScheda {
    enum class Listino { BasePrezzi, ListinoDocumenti, Listini, ListinoDocumentiCliente };
    bool localitaLiberaApertura = false; // free locality entry at opening
    bool localitaLiberaNazione = false;  // ... and when the nation changes
    Listino listino = Listino::BasePrezzi;
    bool provinciaManuale = false; // province and locality typed freely
    bool nascondiTab4 = false;
    bool nascondiAgente = false; // agent, commission, export program and its chooser
    bool marketing = false;
    bool agenteComeListino = false; // installation 1111's layout
    bool codiceInterno = false;     // internal codes by CALCOLA_CODICE_INTERNO
};
VarianteScheda VARIANTE_SCHEDA(int zupcod);

// The outcome of a field check: red or not, and the hint to set.
struct ControlloCampo {
    bool errato = false;
    QString suggerimento;
};
// Leaving PIVA or PIVA_NAZIONE.
ControlloCampo CONTROLLA_CAMPO_PIVA(const QString &piva, const QString &cf);
// Leaving FISC_NCIV.
ControlloCampo CONTROLLA_CAMPO_NCIV(const QString &numero);
// Leaving CAP or the street edit: empty is an error.
bool CAMPO_OBBLIGATORIO_VUOTO(const QString &testo);

// The bank data shown on tab 4.
struct InfoBanca {
    bool trovata = false;
    QString riga1, riga2, riga3, riga4;
};
InfoBanca INFO_BANCA(int codice);

// The next internal code (installation 1068; empty for every other installation).
QString CALCOLA_CODICE_INTERNO();

// Codes chosen in the card's combos, read just before a post (unset: the combo has no text).
struct CodiciScheda {
    std::optional<int> COD_SUBCATCLI, COD_AGENTE, COD_ZONA, COD_NAZIONE, FLAG_CODTIPODOC;
    QString COD_TIPO; // the kind selector's letter while it is shown with a text
};

class SchedaAnagrafica : public QObject
{
    Q_OBJECT
  public:
    explicit SchedaAnagrafica(QObject *parent = nullptr);

    db::Query Q_ANAGRAFICA;  // the account, live
    QString TIPO_ANAGRAFICA; // kind letter of the open account
    QString DESCR_TIPO;      // its description
    QString CAUSALE;         // the document causal shown on tab 5
    // Supplies the combos' codes to the post.
    std::function<CodiciScheda()> LEGGI_CODICI;

    // Opens the account (or a new one); always true.
    bool APRI_ANAGRAFICA(int codice, int subcategoria, const QString &tipo, bool nuova);

    bool HA_RIGA();
    bool IN_MODIFICA() const;
    bool IN_INSERIMENTO() const;
    QVariant VALORE(const QString &colonna);
    QString TESTO(const QString &colonna);
    // Writes a column, putting the row in edit first; false without a row.
    bool SCRIVI(const QString &colonna, const QVariant &valore);
    // Puts the row in edit; false without a row.
    bool MODIFICA();

    void NUOVA();
    // Posts the row and stores the causal, when changed, in one transaction (a taken code is
    // replaced). A new account that is not stored stays new with what was typed, under the code
    // the save used. When the server never confirmed its commit, the next SALVA settles it first:
    // the row holding what that save wrote is shown as stored; with nothing under the code the
    // save runs again under it; another row under the code makes it take a new one.
    void SALVA();
    void ELIMINA();
    void ANNULLA();
    // A save whose commit was left in doubt waits to be settled by the next one.
    bool salvataggioInDubbio() const { return m_inDubbio.has_value(); }
    // Settles a save left in doubt without saving (SALVA and the window's close). Stored: the
    // account as stored, with what was typed since the message re-applied (in Edit) and said. Not
    // stored: what was typed stays, for the save to store. Not known yet: DbError, still in doubt.
    Accertato ACCERTA_IN_DUBBIO();
    // Gives up a save whose outcome is not known (the window closed again): nothing settled.
    void dimenticaInDubbio() { m_inDubbio.reset(); }

    // The fiscal code of the birth data; empty when it cannot be computed.
    QString CALCOLA_CF_ANAGRAFICA();
    // The causal of the account (empty when none).
    void CARICA_CAUSALE();
    // LISTINO_DEFAULT from the kind's subcategory row; nothing when there is none.
    void ASSEGNA_LISTINO_DA_SUBCATEGORIA(int subcategoria);

  private:
    void dopoInserimento(db::DataSet &ds);
    void primaDelPost(db::DataSet &ds);
    void salvaCausale(int codice);
    // After a new account's save that stored nothing (or whose commit is in doubt): the row in
    // insert again with what was typed (digitati), under the code the save used.
    void nonSalvata(QVariantMap digitati, bool inDubbio);
    // The stored account under that code, shown as after its save.
    void mostraSalvata(int codice);

    // A new account's save whose commit the server never confirmed: the code it used and what it
    // wrote in its key columns.
    struct AnagraficaInDubbio {
        int codice = 0;
        QVariantMap scritto;
        QVariantMap inviati; // every field as the save sent it
        QString causaleInviata;
    };
    std::optional<AnagraficaInDubbio> m_inDubbio;
    bool m_codiceProprio = false; // the save runs again under the code of a commit left in doubt
    bool m_ripresa = false;       // the insert taken up again keeps the values given it
    // The data set still holds the row as posted by a save that stored nothing (or maybe nothing).
    bool m_postataNonSalvata = false;

    QString m_causaleLetta; // the causal as read (or stored last)
};
