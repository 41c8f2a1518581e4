#include "documents/register.h"

#include "core/base/installation.h"
#include "core/base/service_registry.h"
#include "core/shell/commands.h"
#include "documents/forms/account_documents_form.h"
#include "documents/forms/commission_invoice_form.h"
#include "documents/forms/deferred_invoice_form.h"
#include "documents/forms/document_browser_form.h"
#include "documents/forms/document_editor_form.h"
#include "documents/forms/earlier_documents_window.h"
#include "documents/forms/exchange_form.h"
#include "documents/forms/lots_window.h"
#include "documents/forms/note_window.h"
#include "documents/forms/type_chooser_form.h"
#include "masterdata/account_browser.h"

#include <QApplication>

namespace
{

// The installation variants of the documents subsystem, one row each.
enum class VarianteRegistrazione {
    SenzaNotaRiga, // F2 opens no line note
};

const installazione::Varianti<VarianteRegistrazione> &variantiRegistrazione()
{
    static const installazione::Varianti<VarianteRegistrazione> tabella{
        {VarianteRegistrazione::SenzaNotaRiga, {1056}},
    };
    return tabella;
}

} // namespace

// The document computations run without windows; the document windows register here.
void REGISTRA_FINESTRE_DOCUMENTI()
{
    REGISTRA_COMANDO(ComandiAnagrafica::NUOVO_DOCUMENTO, APRI_SELEZIONE_DOCUMENTO);
    SERVIZI().nuovaFatturaDifferita = APRI_FATTURA_DIFFERITA_FINESTRA;
    SERVIZI().nuovaFatturaProvvigioni = APRI_FATTURA_PROVVIGIONI;
    // The side windows of the editor's line grid.
    TFRM_001_DOCUMENTO::finestraLaterale = [](TFRM_001_DOCUMENTO *editor, int riga, int tasto) {
        if (tasto == Qt::Key_F2 && !variantiRegistrazione().attiva(VarianteRegistrazione::SenzaNotaRiga))
            APRI_NOTA_RIGA(editor, riga);
        else if (tasto == Qt::Key_F4)
            MOSTRA_LOTTI_RIGA(editor, riga);
        else if (tasto == Qt::Key_F6)
            CHIEDI_DOCUMENTI_PRECEDENTI(editor);
    };

    // The documents of the account chosen in the account browser.
    REGISTRA_COMANDO(ComandiAnagrafica::DOCUMENTI_VARI, [] {
        TFRM_ALTRIDOC altri(QApplication::activeWindow());
        altri.CODICE_ANAGRAFICA = ANAGRAFICA_CORRENTE.CODICE;
        altri.TIPO_ANAGRAFICA = ANAGRAFICA_CORRENTE.COD_TIPO;
        altri.exec();
    });

    // The supplier orders from the main window's menu.
    REGISTRA_COMANDO(Comandi::ORDINI_DISTRIBUTORI, [] {
        auto *elenco = new TFRM_DOCUMENTI;
        MOSTRA_FIGLIA(elenco);
        elenco->showMaximized();
        elenco->SELEZIONA_TIPO_DOCUMENTO(10, QStringLiteral("F"));
    });
    // The exchange of documents between installations.
    REGISTRA_COMANDO(Comandi::ESPORTAZIONE_DOCUMENTI, [] { APRI_ESPORTAZIONE_DOCUMENTI(); });
}
