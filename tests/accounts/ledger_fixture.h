/*
 * Builds a database fixture for the ledger tests on top of soldi::Archivio. SetUp leaves exactly
 * two account types, gives account 1 address and phone fields, and calls the base helper pagamento
 * for code 7 with the values 30, 60 and 90. The helpers write rows straight into the tables with
 * esegui: scheda writes one card from a Scheda of defaults, scadenza one instalment of a card, and
 * primaNota one cash-book entry. cliente reads an account back through the production loader.
 * annoCliente combines these into one fixed customer year whose sums the tests check by hand.
 */
#pragma once
// A customer's year of cards for the ledger's tests: invoices (one with a withholding and a
// three-instalment term), a credit note, an advance, a delivery note, cards of side 2 and
// without side, cards out of the range or of another company.

#include "core/records/loaders_accounts.h"
#include "support/money_archive.h"

namespace schedario
{

using soldi::s;

class Schedario : public soldi::Archivio
{
  protected:
    void SetUp() override
    {
        // The base setup runs before any statement below, so these rows are added on top of
        // whatever it leaves.
        soldi::Archivio::SetUp();
        // Deleting first makes 'C' and 'F' the only account types, whatever the base inserted.
        esegui(s("DELETE FROM TB_TIPOANAGRAFICA"));
        esegui(s("INSERT INTO TB_TIPOANAGRAFICA (CODICE, DESCR) VALUES ('C', 'Clienti')"));
        esegui(s("INSERT INTO TB_TIPOANAGRAFICA (CODICE, DESCR) VALUES ('F', 'Fornitori')"));
        // Only account 1 is touched, and the UPDATE adds nothing if that account does not already
        // exist.
        esegui(s("UPDATE TB_ANAGRAFICA SET FISC_VIA = 'Via Roma', FISC_NCIV = '1', FISC_LOCALITA = 'Padova', "
                 "CELLULARE = '333', TEL = '049' WHERE CODICE = 1"));
        // Code 7 is the payment that invoice 2 of annoCliente names, and that invoice has three
        // instalments.
        pagamento(7, s("DF"), {30, 60, 90});
    }

    // One card's fields, with defaults so that a test sets only what differs: account 1, side 1,
    // type 1, company 1, unpaid, dated 1 March 2025.
    struct Scheda {
        int codice = 0;
        int anagrafica = 1;
        // A negative value stores NULL in DAREAVERE, which gives a card without a side.
        int dareAvere = 1;
        double imponibile = 0;
        double iva = 0;
        QString descrizione;
        QDate data = QDate(2025, 3, 1);
        bool pagato = false;
        int tipo = 1;
        int acconto = 0;
        int primaNota = 0;
        double ritenuta = 0;
        int ditta = 1;
        int pagamento = 0;
        // When empty, the card's code is written as its NUM_MOVIMENTO.
        QString numero;
    };

    void scheda(const Scheda &c)
    {
        // COD_DOCUMENTO is always codice + 1000, so card 1 is document 1001. CLI_FOR is fixed to
        // 'C', the last three amounts are 0, and pagato is stored as 1 or 0.
        esegui(s("INSERT INTO TB_SCHEDARIO (CODICE, COD_DOCUMENTO, COD_TIPO, ANAGRAFICA, CLI_FOR, DAREAVERE, "
                 "DESCRIZIONE, DATA_MOVIMENTO, NUM_MOVIMENTO, TOTALE_IMPONIBILE, TOTALE_IVA, PAGATO, "
                 "COD_PRIMANOTA, FLAG_ACCONTO, RA_IMPORTO, COD_DITTA, COD_PAGAMENTO, IMPORTO_ARROTONDAMENTO, "
                 "V_CAUZIONE, V_RESO) VALUES (?, ?, ?, ?, 'C', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0)"),
               {c.codice, c.codice + 1000, c.tipo, c.anagrafica,
                c.dareAvere < 0 ? QVariant() : QVariant(c.dareAvere), c.descrizione, bound::day(c.data),
                c.numero.isEmpty() ? QString::number(c.codice) : c.numero, c.imponibile, c.iva,
                c.pagato ? 1 : 0, c.primaNota, c.acconto, c.ritenuta, c.ditta, c.pagamento});
    }

    // Stores the card's own code in COD_DOCUMENTO, not the +1000 number that scheda writes.
    // primaNota links the instalment to the cash-book entry that paid it.
    void scadenza(int scheda, int ordine, const QDate &data, double importo, bool pagata, int primaNota = 0)
    {
        esegui(s("INSERT INTO TB_SCADENZIARIO (COD_DOCUMENTO, ORDINE, DM_SCADENZA, IMPORTO, STATO, "
                 "COD_PRIMANOTA) "
                 "VALUES (?, ?, ?, ?, ?, ?)"),
               {scheda, ordine, bound::day(data), importo, pagata ? 1 : 0, primaNota});
    }

    // A customer's year: two invoices (one with a withholding), a credit note, an advance, a
    // delivery note, a card of side 2, and cards out of the range or of another company.
    void annoCliente()
    {
        scheda({.codice = 1, .imponibile = 100, .iva = 22, .descrizione = s("Fattura n° 1"), .pagato = true});
        scheda({.codice = 2,
                .imponibile = 200,
                .iva = 44,
                .descrizione = s("Fattura n° 2 del 01/04/2025"),
                .data = QDate(2025, 4, 1),
                .ritenuta = 20,
                .pagamento = 7});
        // Side 3 and type 4: a credit note of 50 + 11 on the side opposite the invoices.
        scheda({.codice = 3,
                .dareAvere = 3,
                .imponibile = 50,
                .iva = 11,
                .descrizione = s("Nota di credito n° 3"),
                .data = QDate(2025, 5, 1),
                .tipo = 4});
        // Entry 30 is the same entry as invoice 2's first instalment, so the ledger can name that
        // invoice for this advance.
        scheda({.codice = 4,
                .dareAvere = 3,
                .imponibile = 40,
                .descrizione = s("Acconto n° 4"),
                .data = QDate(2025, 6, 1),
                .pagato = true,
                .acconto = 1,
                .primaNota = 30});
        // Type 3 is the delivery note, which is left out when only invoices are asked for.
        scheda({.codice = 5,
                .imponibile = 10,
                .iva = 2.2,
                .descrizione = s("D.d.t. n° 5"),
                .data = QDate(2025, 7, 1),
                .tipo = 3});
        scheda({.codice = 6,
                .dareAvere = 2,
                .imponibile = 500,
                .descrizione = s("Lato 2"),
                .data = QDate(2025, 8, 1)});
        scheda({.codice = 7,
                .dareAvere = -1,
                .imponibile = 70,
                .descrizione = s("Senza lato"),
                .data = QDate(2025, 8, 2)});
        // Dated 31 December 2024, so it falls before every 2025 range the tests use.
        scheda({.codice = 8, .imponibile = 999, .descrizione = s("Anno prima"), .data = QDate(2024, 12, 31)});
        scheda({.codice = 9, .imponibile = 999, .descrizione = s("Altra ditta"), .ditta = 2});
        // the advance paid the first instalment of invoice 2; the last instalment is paid too
        scadenza(2, 1, QDate(2025, 5, 1), 80, true, 30);
        scadenza(2, 2, QDate(2025, 5, 31), 80, false);
        scadenza(2, 3, QDate(2025, 6, 30), 64, true);
    }

    // A cash-book entry; verso is FLAG_EU (2 money in, 1 money out).
    void primaNota(int codice, int anagrafica, const QString &tipo, int verso, double imponibile, double iva,
                   const QDate &data, int scheda = 0)
    {
        // Currency 1, paid, not transferred, company 1; the registration and movement dates are
        // both set to data. The description is "Prima nota" followed by the code, and scheda goes
        // to COD_SCHEDARIO, with 0 when there is no card.
        esegui(s("INSERT INTO TB_MOVIMENTI (CODICE, COD_ANAGRAFICA, COD_VALUTA, COD_MOVIMENTO, TIPO_CLIENTE, "
                 "IMPORTO_IMPONIBILE, IMPORTO_IVA, DESCRIZIONE, TRASFERITO, FLAG_EU, REG_DATA, MOV_DATA, "
                 "PAGATO, "
                 "N_FATTURA, COD_SCHEDARIO, COD_DITTA) VALUES (?, ?, 1, 0, ?, ?, ?, ?, 0, ?, ?, ?, 1, '', ?, "
                 "1)"),
               {codice, anagrafica, tipo, imponibile, iva, s("Prima nota %1").arg(codice), verso,
                bound::day(data), bound::day(data), scheda});
    }

    // Loads the account with the production loader, passing false as its second argument.
    SCH_ANAGRAFICA cliente(int codice = 1)
    {
        SCH_ANAGRAFICA a;
        CARICA_ANAGRAFICA_DA_DATABASE(codice, false, a);
        return a;
    }
};

} // namespace schedario
