#pragma once
// The reservation archive with what supply needs: titles with barcode, ISBN, cover price and
// publisher, publisher-supplier associations, supplier orders and receipts.

#include "archive_fixture.h"

namespace fixture
{

class ArchivioFornitura : public ArchivioTest
{
  protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        for (const char *tabella : {"SCUO_ASSOCIA", "SCUO_ACCONTI"})
            esegui(s("DELETE FROM ") + QLatin1String(tabella));
    }

    // A title with EAN "9780000000<code>", ISBN "88-<code>", cover price and publisher.
    void titolo(int codice, double prezzo = 10, int marca = 5, double qta = 0)
    {
        esegui(
            s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, QTA, PREZZO, PREZZO_ACQ, COD_IVA, MARCA, "
              "CODBAR_UNITARIO, L_ISBN, LINEA, L_VOLUME) VALUES (?, ?, ?, ?, 7.5, 4, ?, ?, ?, 'Autore', 0)"),
            {codice, s("Libro %1").arg(codice), qta, prezzo, marca, ean(codice), s("88-%1").arg(codice)});
    }
    static QString ean(int codice) { return s("9780000000%1").arg(codice, 3, 10, QLatin1Char('0')); }
    void associa(int marca, int fornitore, int ditta = 1)
    {
        esegui(s("INSERT INTO SCUO_ASSOCIA (COD_MARCA, COD_FORNITORE, COD_DITTA) VALUES (?, ?, ?)"),
               {marca, fornitore, ditta});
    }
    // n pupils "1".."n" (codes base+1..), each with one ordered copy of the title, booked a day apart.
    void ordinati(int libro, const QList<double> &qta, int base = 0, int stato = 1)
    {
        for (int i = 0; i < qta.size(); ++i) {
            const int cliente = base + i + 1;
            if (!valore(s("SELECT COUNT(*) FROM TB_ANAGRAFICA WHERE CODICE = ?"), {cliente}).toInt())
                alunno(cliente, QString::number(cliente));
            prenota({.cliente = cliente,
                     .libro = libro,
                     .data = QDate(2024, 9, 1).addDays(i),
                     .qta = qta[i],
                     .stato = stato});
        }
    }
    int conta(const QString &sql, const QVariantList &v = {}) { return valore(sql, v).toInt(); }
    double numero(const QString &sql, const QVariantList &v = {}) { return valore(sql, v).toDouble(); }
};

} // namespace fixture
