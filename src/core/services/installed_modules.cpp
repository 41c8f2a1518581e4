/*
 * Lists which of a fixed set of optional sibling programs are present in the programs folder.
 * CARTELLA_PROGRAMMI takes the folder of DB_Secondario from the settings. ELENCA_MODULI_ATTIVI
 * walks the kModuli table in order, checks each program's file there with ESISTE_FILE, and appends
 * one text line for each file found, dated through DATA_FILE. The caller's list is only appended
 * to, never cleared, so two calls on one list repeat the lines.
 */
#include "core/services/installed_modules.h"

#include "core/services/calendar.h"

#include "core/base/conversions.h"
#include "core/base/settings.h"
#include "core/services/siblings.h"

namespace
{

// One row of the table: the program's file name, looked up in the programs folder and shown at the
// end of the line, and its description, shown right after "- ATTIVO : ".
struct Modulo {
    const char *programma;
    const char *descrizione;
};

// In the order in which they are examined.
const Modulo kModuli[] = {
    {"PRODOTTO.exe", "Modulo Visualizzazione distinta base . "},
    {"ZUP_MODULO_PA_12.exe", "Modulo Pubblica Amministrazione Ver. 1.2. "},
    {"ZUP_GESTIONE.exe", "Modulo Prima Nota . "},
    {"ZUP_STAMPA_007.exe", "Modulo Stampa schedario prodotti (STD) . "},
    {"ZUP_STAMPA_007_LIBRI.exe", "Modulo Stampa schedario prodotti ( Sistema LIBRI ). "},
    {"ZUP_BATCH_MAIL.exe",
     "Modulo creazione PDF e procedura invio automatico Mailing (ZUP_BATCH_MAIL-ZUP002.004) . "},
    {"MAGAZZINO.exe", "Modulo Gestione ricette/distinta base . "},
    {"ZUP_STAMPA_001.exe", "Modulo Stampa elenco anagrafiche Clienti/Fornitori . "},
    {"ZUP_STAMPA_001_AGENTI.exe", "Modulo Stampa elenco anagrafiche Clienti per AGENTE . "},
    {"ZUP_BILANCIO.exe", "Modulo Stampa del bilancio . "},
    {"ZUP_STAMPA_VALORI_01_1012.exe",
     "Modulo Stampa parametri amministrativi/Listino della Scheda Prodotto. "},
    {"ZUP_STAMPA_INGREDIENTI_05_1012.exe", "Modulo Stampa Etichetta ingredienti EAN128 - ( 1012 ) . "},
    {"ZUP_STAMPA_INGREDIENTI_03_1012.exe", "Modulo Stampa Etichetta ingredienti EAN13 - ( 1012 ) . "},
    {"ZUP_STAMPA_INGREDIENTI_02_1012.exe", "Modulo Stampa Etichetta ingredienti TONDA - ( 1012 ) . "},
    {"ZUP_STAMPA_INGREDIENTI_04_1012.exe", "Modulo Stampa Etichetta CARTONE - ( 1012 ) . "},
    {"ZUP_STAMPA_SCHEDA_PRODOTTO.exe", "Modulo Stampa SCHEDA TECNICA PRODOTTO ( Alimentare ). "},
    {"ZUP_STAMPA_VENDUTO_01.exe", "Modulo Stampa VENDITE per Fornitore . "},
    {"ZUP_STAMPA_BOLLETTINO.exe", "Modulo Stampa Bollettino postale precompilato fattura . "},
    {"ZUP_STAMPA_SINTESI_FATTURATO.exe", "Modulo Stampa suddivisione Fatturato clienti . "},
    {"ZUP_STAMPA_INSOLUTI.exe", "Modulo Stampa Estratto conto/Insoluti . "},
    {"ZUP_STAMPA_AGENTI.exe", "Modulo Stampa provvigione per AGENTE ( per riga ) . "},
    {"ZUP_ESPORTA.exe", "SISTEMA TREVANDOLA - Modulo esposrtazione ordini . "},
    {"ZUP_STAMPA_TREVANDOLA_001.exe",
     "SISTEMA TREVANDOLA - Modulo Stampa Elenco Libri prenotati Attivi per Distribuzione . "},
    {"ZUP_STAMPA_TREVANDOLA_002.exe",
     "SISTEMA TREVANDOLA - Modulo Stampa elenco prenotazioni in pausa per scuola . "},
    {"ZUP_STAMPA_TREVANDOLA_004.exe",
     "SISTEMA TREVANDOLA - Modulo Stampa Elenco Libri prenotati per cliente . "},
    {"ZUP_STAMPA_TREVANDOLA_005.exe", "SISTEMA TREVANDOLA - Modulo Stampa Elenco prenotazioni attive . "},
    {"ZUP_STAMPA_IVA.exe", "Modulo Stampa Distinta IVA . "},
    {"ZUP_STAMPA_IVA_1048.exe", "Modulo Stampa Distinta IVA - ( 1048 ) . "},
    {"ZUP_STAMPA_INGREDIENTI_ARTICOLI.exe", "Modulo Stampa Ingredienti prodotto per espositore . "},
    {"ZUP_STAMPA_SCHEDA_ANAGRAFICA.exe", "Modulo Stampa SCHEDA ANAGRAFICA . "},
    {"ZUP_STAMPA_COMPARAZIONE_ANNI.exe", "Modulo Stampa Comparazione mensile Entrate/Uscite . "},
    {"ZUP_MODULO_003.exe", "Modulo registrazioni CONTABILI . "},
};

} // namespace

// Module file names are appended straight to this text by the caller, with no separator added in
// between.
QString CARTELLA_PROGRAMMI()
{
    return ESTRAI_CARTELLA(IMPOSTAZIONI.DB_Secondario);
}

void ELENCA_MODULI_ATTIVI(QStringList &elenco)
{
    // Read once, before the loop, so every module is looked up in the same folder.
    const QString cartella = CARTELLA_PROGRAMMI();
    for (const Modulo &m : kModuli) {
        // File names are plain ASCII, so Latin-1 decoding is exact; descriptions are decoded as
        // UTF-8 below.
        const QString programma = QString::fromLatin1(m.programma);
        // A module whose file is absent is skipped and leaves no line. DATA_FILE is handed to
        // ESISTE_FILE here and is the value formatted into the line below.
        if (!ESISTE_FILE(cartella + programma, DATA_FILE))
            continue;
        // The Pubblica Amministrazione module's line ends with one blank more.
        const QString fine =
            programma == QLatin1String("ZUP_MODULO_PA_12.exe") ? QStringLiteral(" ) ") : QStringLiteral(" )");
        // Each description already ends with a blank, so the line for ZUP_BILANCIO.exe reads "-
        // ATTIVO : Modulo Stampa del bilancio . (Agg. <date> : ZUP_BILANCIO.exe )".
        elenco << QStringLiteral("- ATTIVO : ") + QString::fromUtf8(m.descrizione) +
                      QStringLiteral("(Agg. ") + FORMATTA_DATA_GMA(DATA_FILE) + QStringLiteral(" : ") +
                      programma + fine;
    }
}
