#pragma once
// A bookshop archive for the document print-outs: the money fixture's VAT codes, types and
// parties, a company with accented names, a customer and a carrier, the print-out names of the
// document types, and a three-page invoice with books at two VAT rates, a price above a thousand,
// a discount, a bold line note, transport entered with VAT, collection and sundry costs, an
// account card with three due dates. PDFs are read back with poppler's tools.

#include "core/base/settings.h"
#include "documents/computations.h"
#include "platform/db/database.h"
#include "platform/report/report_pdf.h"
#include "support/money_archive.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace stampe
{

using testtext::s;

// The long title and the largest amount of the fixture: the column checks use them.
inline const QString kTitoloLungo =
    QStringLiteral("Storia della letteratura italiana dalle origini al Novecento, con antologia dei testi, "
                   "percorsi tematici e schede di approfondimento critico");

// The statements a piece of work runs, and the reads of the document tables among them: of headers
// (TB_DOCUMENTI) and of lines (TB_MOVIMENTO), their side tables apart.
struct Istruzioni {
    int tutte = 0, testate = 0, righe = 0;
};
template <typename Lavoro> Istruzioni contaIstruzioni(Lavoro &&lavoro)
{
    static Istruzioni conteggio;
    conteggio = {};
    db::Database::setStatementHook([](db::Database &, const QString &sql) {
        ++conteggio.tutte;
        const QString t = sql.simplified().toUpper();
        if (!t.startsWith(QLatin1String("SELECT")))
            return;
        static const QRegularExpression testate(QStringLiteral("\\bTB_DOCUMENTI\\b")),
            righe(QStringLiteral("\\bTB_MOVIMENTO\\b"));
        conteggio.testate += testate.match(t).hasMatch() ? 1 : 0;
        conteggio.righe += righe.match(t).hasMatch() ? 1 : 0;
    });
    lavoro();
    db::Database::setStatementHook({});
    return conteggio;
}

class ArchivioStampe : public soldi::Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        for (const char *sql : {
                 "DELETE FROM TB_DITTA",
                 "INSERT INTO TB_DITTA (CODICE, RAGSOC, FISC_VIA, FISC_NCIV, FISC_CAP, FISC_LOCALITA, "
                 "FISC_PROV, PIVA, CF, TEL, E_MAIL) VALUES (1, 'Libreria Àncora di Niccolò Pietà', "
                 "'Via dell''Università', '12', '06012', 'Città di Castello', 'PG', '01234567897', "
                 "'01234567897', '075 123456', 'info@ancora.it')",
                 "UPDATE TB_ANAGRAFICA SET RAGSOC = 'Scuola Media Statale «Giosuè Carducci»', "
                 "FISC_VIA = 'Piazza Libertà', FISC_NCIV = '3', CAP = '06012', FISC_LOCALITA = "
                 "'Città di Castello', FISC_PROV = 'PG', PIVA = '98765432109', TEL = '075 555' WHERE CODICE "
                 "= 1",
                 "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, TEL) VALUES (60, 'V', "
                 "'Trasporti Celeri Perù s.r.l.', '06 1234')",
                 "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (61, 'A', 'Agente')",
                 "DELETE FROM TB_MARCA",
                 "INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (5, 'Zanichelli')",
                 "INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO) VALUES (0, '(Nessuno)', 0, 0)",
             })
            esegui(s(sql));
        for (const auto &[tipo, nome] :
             std::initializer_list<std::pair<int, const char *>>{{1, "STAMPA001"},
                                                                 {4, "STAMPA001"},
                                                                 {90, "STAMPA001"},
                                                                 {91, "STAMPA009"},
                                                                 {3, "STAMPA002"},
                                                                 {5, "STAMPA004"},
                                                                 {31, "STAMPA006"},
                                                                 {6, "STAMPA_FATTURA_02"},
                                                                 {15, "STAMPA_DOCELENCO"},
                                                                 {16, "STAMPA_PACKING_LIST"},
                                                                 {21, "NESSUNA"}})
            esegui(s("UPDATE TB_TIPIDOC SET NOME_STAMPA = ?, NUM_STAMPE = 2 WHERE CODICE = ?"),
                   {s(nome), tipo});
    }

    // The three-page invoice; its code.
    int fattura(int righe = 70)
    {
        soldi::Testata t;
        t.numero = s("27");
        t.trasporto = 12.2;
        t.trasportoIvato = true;
        t.ivaTrasporto = 1;
        t.incasso = 2;
        t.ivaIncasso = 1;
        t.varie = 5;
        t.varieDescrizione = s("Spese di imballo");
        t.vettore = 60;
        QList<soldi::Riga> linee;
        for (int i = 1; i <= righe; ++i) {
            soldi::Riga r;
            r.prezzo = 10 + i;
            r.qta = 1 + i % 3;
            r.codiceIva = i % 2 ? 4 : 1;
            r.aliquota = i % 2 ? 4 : 22;
            r.descrizione = s("Titolo %1 di prova").arg(i, 2, 10, QLatin1Char('0'));
            // A price above a thousand, a discount, the long title with a bold note.
            if (i == 2) {
                r.prezzo = 1234.5;
                r.qta = 2;
                r.descrizione = s("Enciclopedia dell'Arte Italiana – edizione di pregio");
            } else if (i == 3) {
                r.sc1 = 10;
            } else if (i == 5) {
                r.descrizione = kTitoloLungo;
                r.nota = s("{\\rtf1\\ansi {\\b Copia con dedica dell'autore}\\par}");
            }
            linee << r;
        }
        const int doc = documento(t, linee);
        return doc;
    }

    // The account card of a document with due dates (amount, paid).
    void scheda(int doc, const QList<std::pair<double, bool>> &scadenze, double raPerc = 0,
                double raImporto = 0)
    {
        esegui(s("INSERT INTO TB_SCHEDARIO (CODICE, COD_DOCUMENTO, COD_PAGAMENTO, RA_PERC, RA_IMPORTO, "
                 "COD_DITTA, "
                 "COD_BANCA_PRESENTAZIONE) VALUES (?, ?, 0, ?, ?, 1, 0)"),
               {doc + 5000, doc, raPerc, raImporto});
        int ordine = 0;
        for (const auto &[importo, pagato] : scadenze) {
            ++ordine;
            esegui(
                s("INSERT INTO TB_SCADENZIARIO (COD_DOCUMENTO, ORDINE, DM_SCADENZA, IMPORTO, STATO) VALUES "
                  "(?, ?, ?, ?, ?)"),
                {doc + 5000, ordine, bound::day(QDate(2025, 1 + ordine, 28)), importo, pagato ? 1 : 0});
        }
    }

    // The taxable and VAT of the document as the document computations sum them.
    std::pair<double, double> riepilogo(int doc)
    {
        INSIEME_IVA insieme;
        RECORD_CALCOLO_RIGA r;
        documenti::CALCOLA_RIEPILOGO_IVA_DOCUMENTO_SALVATO(doc, insieme, r);
        double imponibile = 0, iva = 0;
        for (const RIEPILOGO_IVA &x : insieme) {
            imponibile += x.IMPONIBILE;
            iva += x.IMPOSTA;
        }
        return {imponibile, iva};
    }

    QString pdf(const QString &nome) const { return m_cartella.filePath(nome); }

    // The compacted lines of a text that hold a word.
    static QStringList righeCon(const QString &testo, const QString &parola)
    {
        QStringList trovate;
        for (const QString &r : testo.split(QLatin1Char('\n')))
            if (r.contains(parola))
                trovate << r.simplified();
        return trovate;
    }

    QTemporaryDir m_cartella;
};

} // namespace stampe
