/*
 * Builds the table-page definitions for article categories, publishers, article subcategories and
 * customer subcategories, and supplies the database routines the catalogue window calls around
 * those pages. Every routine works on archivio(). Reads go through righe, which runs a
 * parameterised SELECT and returns plain rows of values. The routines that check and then write
 * (linking, moving a category, pricing, assigning publishers) do all their steps inside one
 * db::Transaction and commit only after the last step. An installation variant decides whether the
 * publisher page gets its three discount fields.
 */
#include "stock/catalogue_tables.h"

#include "core/base/installation.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/records/codes.h"
#include "core/schema/schema_upgrade.h"
#include "core/services/amounts.h"
#include "masterdata/book_catalogue.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"

namespace
{

// The installation variants of the catalogue tables, one row each.
enum class VarianteCataloghi {
    ConSconti, // three discounts on the publisher's card
};

const installazione::Varianti<VarianteCataloghi> &variantiCataloghi()
{
    // A function-local static, built on the first call and shared by every later call.
    static const installazione::Varianti<VarianteCataloghi> tabella{
        {VarianteCataloghi::ConSconti, {1031, 1053}},
    };
    return tabella;
}

} // namespace

namespace
{

using pagine::campo;
using pagine::codiceSistema;
using T = CampoPagina::Tipo;

// Turns a UTF-8 literal into a QString, so accented labels and messages such as "è già usato" keep
// their characters.
QString L(const char *t)
{
    return QString::fromUtf8(t);
}

// The code forced by hand: a double click on it, Enter posts the row.
void codiceForzato(DefinizionePagina &p, const char *messaggio)
{
    // This reads campi[0], so it must be called after p.campi is filled. Both callers put
    // codiceSistema() first, so the hint lands on the code field.
    p.codiceManuale = true;
    p.invioSalvaCodice = true;
    p.messaggioCodiceDuplicato = L(messaggio);
    p.campi[0].suggerimento = L("[DBLCLICK] per forzare il cambio del codice");
}

CampoPagina immagine(const char *colonna, const char *etichetta, const char *bottone, bool segnalaIlleggibile)
{
    // segnalaIlleggibile is true for the publisher logo and false for the category image.
    CampoPagina c = campo(colonna, etichetta, T::Immagine);
    c.testoBottone = L(bottone);
    c.immagineIlleggibileSegnalata = segnalaIlleggibile;
    return c;
}

// Reads the first `colonne` fields of each row by position, so colonne must not exceed the number
// of columns the SELECT returns. An empty result gives an empty list. The query object lives only
// for this call.
QList<QVariantList> righe(const QString &sql, const QVariantMap &valori, int colonne)
{
    db::Query q;
    q.SQL = {sql};
    for (auto it = valori.cbegin(); it != valori.cend(); ++it)
        q.SetParam(it.key(), it.value());
    q.Open();
    QList<QVariantList> r;
    for (q.First(); !q.Eof(); q.Next()) {
        QVariantList riga;
        for (int i = 0; i < colonne; ++i)
            riga << q.Fields(i).Value();
        r << riga;
    }
    return r;
}

} // namespace

DefinizionePagina PAGINA_CATEGORIE()
{
    DefinizionePagina p;
    p.titolo = L("Categoria ARTICOLI");
    p.tabella = L("TB_CATEGORIA");
    p.sql = {L("SELECT * FROM TB_CATEGORIA"), L("ORDER BY DESCRIZIONE")};
    p.etichetta = L("Tabella : TB_CATEGORIA");
    // Both columns of the code query are RIFERI_EAN, so the combo shows and stores the same text.
    // The empty entry leaves the reference unset.
    CampoPagina ean = campo("RIFERI_EAN", "Codifica EAN :", T::Codici);
    ean.sqlCodici = {L("SELECT RIFERI_EAN, RIFERI_EAN FROM TB_EAN ORDER BY RIFERI_EAN")};
    ean.codiciTesto = true;
    ean.voceVuota = true;
    // Read-only because primaDiSalvare fills it from the chosen reference.
    CampoPagina codiceEan = campo("CODICE_EAN", "Codice EAN :");
    codiceEan.solaLettura = true;
    CampoPagina agente = campo("COD_AGENTE", "Agente di riferimento :", T::Codici);
    // Only accounts with COD_TIPO 'A' are offered, each shown as COGNOME and NOME joined by a
    // space.
    agente.sqlCodici = {
        L("SELECT TB_ANAGRAFICA.CODICE, (TB_ANAGRAFICA.COGNOME+' '+TB_ANAGRAFICA.NOME) AS AGENTE "),
        L("FROM TB_ANAGRAFICA"), L("WHERE (TB_ANAGRAFICA.COD_TIPO='A')")};
    CampoPagina reparto = campo("REPARTO", " Elenco Reparti ", T::Voci);
    // An empty first entry, then "Rep. 1" to "Rep. 10": eleven entries, with the empty one at
    // index 0.
    reparto.voci << QString();
    for (int i = 1; i <= 10; ++i)
        reparto.voci << QStringLiteral("Rep. %1").arg(i);
    p.campi = {codiceSistema(),
               campo("DESCRIZIONE", "Descr. della categoria :"),
               campo("TIT_SOTTOCATEG", "Titolo sottocategoria :"),
               campo("TIT_LINEA", "Titolo della linea :"),
               campo("TIT_LINEA_2", "Descr. sintetica art. :"),
               ean,
               codiceEan,
               agente,
               reparto,
               immagine("LINK_IMMAGINE", "Immagine :", "Sfoglia immagini", false)};
    p.colonneGriglia = {L("CODICE"), L("DESCRIZIONE")};
    // Called after p.campi is assigned, because codiceForzato writes the hint into campi[0].
    codiceForzato(p, "Il codice %1 è già usato da un'altra categoria.");
    // The EAN code follows the chosen reference; every category has the subcategory "(Nessuno)".
    p.primaDiSalvare = [](db::DataSet &ds) {
        const QString riferimento = ds.FieldByName(L("RIFERI_EAN")).AsString();
        // An empty reference leaves CODICE_EAN as it was. A reference with no TB_EAN row writes an
        // empty code.
        if (!riferimento.isEmpty())
            ds.FieldByName(L("CODICE_EAN")).SetValue(CODICE_EAN_DA_RIFERIMENTO(riferimento));
    };
    p.dopoSalva = [](db::DataSet &ds) {
        // Uses the CODICE of the row that was just saved, so a newly inserted category gets its
        // link too.
        ASSOCIA_SOTTOCATEGORIA_NESSUNO(ds.FieldByName(L("CODICE")).AsInteger());
    };
    return p;
}

DefinizionePagina PAGINA_MARCHE()
{
    DefinizionePagina p;
    p.titolo = L("Tabelle MARCHE");
    p.tabella = L("TB_MARCA");
    p.sql = {L("SELECT * FROM TB_MARCA"), L("ORDER BY DESCRIZIONE")};
    p.etichetta = L("Tabella : TB_MARCA");
    CampoPagina nazione = campo("CODICE_NAZIONE", "Nazione :", T::Codici);
    nazione.sqlCodici = {L("SELECT CODICE, SIGLA FROM TB_NAZIONI"), L("ORDER BY NAZIONE")};
    // the publisher's ISBN prefix: the digits after "978" in its books' barcodes
    CampoPagina prefisso = campo("CODICE_EAN", "Codice EAN (prefisso senza 978) :");
    prefisso.suggerimento = L("Le 4-7 cifre che nei codici a barre dei libri dell'editore seguono 978, "
                              "per esempio 8808 per 978-88-08-...");
    p.campi = {codiceSistema(),
               campo("DESCRIZIONE", "Descrizione :"),
               prefisso,
               campo("DATA_UINVENTARIO", "Data ultimo inventario :", T::Data),
               immagine("LINK_LOGO", "Logo :", "Logo", true),
               nazione,
               campo("LINK_SITO", "Sito :")};
    // SC1–SC3 are appended only where ConSconti is active, so they come after every other field.
    // CALCOLA_SCONTIClick finds their editors by column name.
    if (variantiCataloghi().attiva(VarianteCataloghi::ConSconti))
        p.campi << campo("SC1", "Sconto 1 % :", T::Decimale) << campo("SC2", "Sconto 2 % :", T::Decimale)
                << campo("SC3", "Sconto 3 % :", T::Decimale);
    p.colonneGriglia = {L("CODICE"), L("DESCRIZIONE")};
    return p;
}

DefinizionePagina PAGINA_SOTTOCATEGORIE()
{
    DefinizionePagina p;
    p.titolo = L("Sotto Categoria ARTICOLI");
    p.tabella = L("TB_SUBCATEG");
    p.sql = {L("SELECT * FROM TB_SUBCATEG"), L("ORDER BY DESCRSUBCAT")};
    p.etichetta = L("Tabella : TB_SUBCATEG");
    p.campi = {codiceSistema(), campo("DESCRSUBCAT", "Descrizione :"), campo("NOTA", "Nota :"),
               campo("FLAG_01", "Flag :", T::Flag)};
    p.colonneGriglia = {L("CODICE"), L("DESCRSUBCAT")};
    codiceForzato(p, "Il codice %1 è già usato da un'altra sottocategoria.");
    return p;
}

DefinizionePagina PAGINA_SOTTOCATEGORIE_CLIENTI()
{
    DefinizionePagina p;
    p.titolo = L("Sotto categorie ANAGRAFICHE");
    p.tabella = L("TB_SUBCATEGCLI");
    p.sql = {L("select * from TB_SUBCATEGCLI ORDER BY  DESCR_SUBCATCLI")};
    p.etichetta = L("Tabella : TB_SUBCATEGCLI");
    p.campi = {codiceSistema(), campo("DESCR_SUBCATCLI", "Descrizione :"),
               campo("COLORE", "Colore :", T::Intero), campo("NOTA", "Nota :")};
    p.colonneGriglia = {L("CODICE"), L("DESCR_SUBCATCLI")};
    // COLORE is named as the page's colour column; it is edited as an integer field.
    p.colonnaColore = L("COLORE");
    p.ricaricaDopoSalva = true;
    return p;
}

void SOTTOCATEGORIE_NULLE_A_NESSUNO()
{
    try {
        // Runs before the pages open, so articles whose subcategory is null show up under code 0.
        archivio().exec(L("UPDATE TB_ARTICOLO SET SUBCATEGORIA = 0 WHERE SUBCATEGORIA Is Null"));
    } catch (const std::exception &) {
        SCRIVI_LOG(L("ERRORE di aggiornamento tabella TB_ARTICOLO.SUBCATEGORIA=0"), L(".log"));
    }
}

TOTALI_CATEGORIA CALCOLA_TOTALI_CATEGORIA(int categoria)
{
    TOTALI_CATEGORIA t;
    const auto r =
        righe(L("SELECT Sum(QTA), count(*) FROM TB_ARTICOLO WHERE CATEGORIA = :C"), {{L("C"), categoria}}, 2);
    if (!r.isEmpty()) {
        t.QTA_PRESENTE = r.first().value(0).toDouble();
        t.TOT_UNITA = r.first().value(1).toInt();
    }
    return t;
}

QList<SOTTOCATEGORIA_COLLEGATA> SOTTOCATEGORIE_COLLEGATE(int categoria)
{
    QList<SOTTOCATEGORIA_COLLEGATA> elenco;
    const auto r =
        righe(L("SELECT TBU_CATEG.COD_SOTTOCATEGORIA, TB_SUBCATEG.DESCRSUBCAT, TBU_CATEG.VISIBILE "
                "FROM TBU_CATEG LEFT JOIN TB_SUBCATEG ON TB_SUBCATEG.CODICE = TBU_CATEG.COD_SOTTOCATEGORIA "
                "WHERE TBU_CATEG.COD_CATEGORIA = :C ORDER BY TBU_CATEG.COD_SOTTOCATEGORIA"),
              {{L("C"), categoria}}, 3);
    for (const QVariantList &x : r)
        elenco << SOTTOCATEGORIA_COLLEGATA{x[0].toInt(), x[1].toString(),
                                           !x[2].isNull() && x[2].toInt() != 0};
    return elenco;
}

bool COLLEGA_SOTTOCATEGORIA(int categoria, int sottocategoria)
{
    db::Database &d = archivio();
    db::Transaction tr(d);
    const QVariantMap v{{L("C"), categoria}, {L("S"), sottocategoria}};
    // The check and the insert share one transaction. On a duplicate the function returns before
    // commit, and the insert never runs.
    if (d.scalar(L("SELECT COUNT(*) FROM TBU_CATEG WHERE COD_CATEGORIA = :C AND COD_SOTTOCATEGORIA = :S"), v)
            .toInt() > 0)
        return false;
    // New links always start with VISIBILE = 1.
    d.exec(L("INSERT INTO TBU_CATEG (COD_CATEGORIA, COD_SOTTOCATEGORIA, VISIBILE) VALUES (:C, :S, 1)"), v);
    tr.commit();
    return true;
}

void SCOLLEGA_SOTTOCATEGORIA(int categoria, int sottocategoria)
{
    // A pair that is not linked deletes nothing and reports nothing.
    archivio().exec(L("DELETE FROM TBU_CATEG WHERE COD_CATEGORIA = :C AND COD_SOTTOCATEGORIA = :S"),
                    {{L("C"), categoria}, {L("S"), sottocategoria}});
}

QString CODICE_EAN_DA_RIFERIMENTO(const QString &riferimento)
{
    // No matching reference gives a null value, which toString turns into an empty string.
    return archivio()
        .scalar(L("SELECT CODICE_EAN FROM TB_EAN WHERE RIFERI_EAN = :R"), {{L("R"), riferimento}})
        .toString();
}

int TRASFORMA_CATEGORIA(int categoria, int destinazione)
{
    // This is checked before the transaction opens, so a refused call writes nothing.
    if (destinazione < 1 || destinazione == categoria) {
        NOTIFICA().warning(L("Attenzione non hai selezionato la categoria"));
        return -1;
    }
    db::Database &d = archivio();
    db::Transaction tr(d);
    // GENERA_CODICE supplies the new subcategory's code. The row is inserted only if no
    // subcategory already has that code, and it takes the old category's description.
    const int sotto = GENERA_CODICE(L("TB_SUBCATEG"));
    if (d.scalar(L("SELECT COUNT(*) FROM TB_SUBCATEG WHERE CODICE = :S"), {{L("S"), sotto}}).toInt() == 0)
        d.exec(L("INSERT INTO TB_SUBCATEG (CODICE, DESCRSUBCAT) VALUES (:S, :D)"),
               {{L("S"), sotto},
                {L("D"), d.scalar(L("SELECT DESCRIZIONE FROM TB_CATEGORIA WHERE CODICE = :C"),
                                  {{L("C"), categoria}})}});
    const QVariantMap v{{L("C"), categoria}, {L("N"), destinazione}, {L("S"), sotto}};
    // Counted before the UPDATE, because afterwards no article is left in the old category.
    // Example: 12 articles in category 5 moved to category 8 return 12.
    const int articoli =
        d.scalar(L("SELECT COUNT(*) FROM TB_ARTICOLO WHERE CATEGORIA = :C"), {{L("C"), categoria}}).toInt();
    d.exec(L("UPDATE TB_ARTICOLO SET CATEGORIA = :N, SUBCATEGORIA = :S WHERE CATEGORIA = :C"), v);
    // The link from the destination to the new subcategory is added only if it is missing, so a
    // second run does not duplicate it.
    if (d.scalar(L("SELECT COUNT(*) FROM TBU_CATEG WHERE COD_CATEGORIA = :N AND COD_SOTTOCATEGORIA = :S"),
                 {{L("N"), destinazione}, {L("S"), sotto}})
            .toInt() == 0)
        d.exec(L("INSERT INTO TBU_CATEG (COD_CATEGORIA, COD_SOTTOCATEGORIA, VISIBILE) VALUES (:N, :S, 1)"),
               {{L("N"), destinazione}, {L("S"), sotto}});
    // The category row is deleted last, after its articles and the new link are in place. All of
    // these steps commit together.
    d.exec(L("DELETE FROM TB_CATEGORIA WHERE CODICE = :C"), {{L("C"), categoria}});
    tr.commit();
    return articoli;
}

int CALCOLA_PREZZI_ACQUISTO_MARCA(int marca, double sc1, double sc2, double sc3)
{
    // Leaving early needs all four conditions together. A valid publisher code with every discount
    // at 0 still rewrites each title's PREZZO_ACQ at its full price.
    if (marca < 1 && sc1 <= 0 && sc2 <= 0 && sc3 <= 0)
        return 0;
    db::Database &d = archivio();
    const auto titoli =
        righe(L("SELECT CODICE, PREZZO FROM TB_ARTICOLO WHERE MARCA = :M"), {{L("M"), marca}}, 2);
    db::Transaction tr(d);
    for (const QVariantList &t : titoli) {
        const double p = t[1].toDouble();
        // Each discount applies to what the ones before it left. Example: price 100 with 10, 5 and
        // 2 gives d1 10, d2 4.5 (5% of 90) and d3 1.71 (2% of 85.5), so 83.79 before rounding.
        const double d1 = sc1 > 0 ? sc1 * p / 100 : 0;
        const double d2 = sc2 > 0 ? sc2 * (p - d1) / 100 : 0;
        const double d3 = sc3 > 0 ? sc3 * (p - d1 - d2) / 100 : 0;
        d.exec(L("UPDATE TB_ARTICOLO SET PREZZO_ACQ = :P WHERE CODICE = :C"),
               {{L("P"), ARROTONDA_DECIMALI(IMPOSTAZIONI.CIFRE_DECIMALI, p - d1 - d2 - d3)}, {L("C"), t[0]}});
    }
    tr.commit();
    // This is the number of titles read, each of which got an UPDATE.
    return titoli.size();
}

QList<DISTRIBUTORE_MARCA> DISTRIBUTORI_MARCA(int marca)
{
    QList<DISTRIBUTORE_MARCA> elenco;
    const auto r =
        righe(L("SELECT SCUO_ASSOCIA.COD_FORNITORE, SCUO_ASSOCIA.COD_DITTA, TB_DITTA.RAGSOC, "
                "TB_ANAGRAFICA.RAGSOC, TB_ANAGRAFICA.FISC_PROV, TB_ANAGRAFICA.CODICE "
                "FROM (TB_DITTA INNER JOIN SCUO_ASSOCIA ON TB_DITTA.CODICE = SCUO_ASSOCIA.COD_DITTA) "
                "LEFT JOIN TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = SCUO_ASSOCIA.COD_FORNITORE "
                "WHERE SCUO_ASSOCIA.COD_MARCA = :M"),
              {{L("M"), marca}}, 6);
    for (const QVariantList &x : r) {
        DISTRIBUTORE_MARCA m;
        m.COD_FORNITORE = x[0].toInt();
        m.COD_DITTA = x[1].toInt();
        m.DITTA = x[2].toString();
        // Built only when the account exists. For example, RAGSOC "Alfa" and FISC_PROV "MI" give
        // "Alfa (MI)".
        if (!x[5].isNull())
            m.DISTRIBUTORE = x[3].toString() + L(" (") + x[4].toString() + L(")");
        elenco << m;
    }
    return elenco;
}

QString EAN_MARCA(int marca)
{
    // Trimmed, so a code made only of blanks counts as missing.
    const QString ean = archivio()
                            .scalar(L("SELECT CODICE_EAN FROM TB_MARCA WHERE CODICE = :M"), {{L("M"), marca}})
                            .toString()
                            .trimmed();
    // A stored code gives an empty label. Only a publisher without one reaches
    // CALCOLA_CODICE_EAN_MARCA, which fills risultato through its reference argument.
    if (!ean.isEmpty())
        return {};
    QString risultato;
    CALCOLA_CODICE_EAN_MARCA(marca, risultato);
    return risultato;
}

QList<SOTTOCATEGORIA_CLIENTE> SOTTOCATEGORIE_DEL_TIPO(const QString &tipo)
{
    QList<SOTTOCATEGORIA_CLIENTE> elenco;
    const auto r =
        righe(L("SELECT TBU_SUBCATGCLI.COD_SUBCATEGCLI, TB_SUBCATEGCLI.DESCR_SUBCATCLI FROM TBU_SUBCATGCLI "
                "LEFT JOIN TB_SUBCATEGCLI ON TB_SUBCATEGCLI.CODICE = TBU_SUBCATGCLI.COD_SUBCATEGCLI "
                "WHERE TBU_SUBCATGCLI.COD_CATEGCLI = :T ORDER BY TBU_SUBCATGCLI.COD_SUBCATEGCLI"),
              {{L("T"), tipo}}, 2);
    for (const QVariantList &x : r)
        elenco << SOTTOCATEGORIA_CLIENTE{x[0].toInt(), x[1].toString()};
    return elenco;
}

bool COLLEGA_SOTTOCATEGORIA_CLIENTE(const QString &tipo, int sottocategoria)
{
    // An empty kind is refused before the database is touched.
    if (tipo.isEmpty())
        return false;
    db::Database &d = archivio();
    db::Transaction tr(d);
    const QVariantMap v{{L("T"), tipo}, {L("S"), sottocategoria}};
    // The check and the insert share one transaction. A duplicate returns false before commit.
    if (d.scalar(L("SELECT COUNT(*) FROM TBU_SUBCATGCLI WHERE COD_CATEGCLI = :T AND COD_SUBCATEGCLI = :S"), v)
            .toInt() > 0)
        return false;
    d.exec(L("INSERT INTO TBU_SUBCATGCLI (COD_CATEGCLI, COD_SUBCATEGCLI) VALUES (:T, :S)"), v);
    tr.commit();
    return true;
}

void SCOLLEGA_SOTTOCATEGORIA_CLIENTE(const QString &tipo, int sottocategoria)
{
    archivio().exec(L("DELETE FROM TBU_SUBCATGCLI WHERE COD_CATEGCLI = :T AND COD_SUBCATEGCLI = :S"),
                    {{L("T"), tipo}, {L("S"), sottocategoria}});
}

void SALVA_TRADUZIONI_CATEGORIA(int categoria, const QString &fr, const QString &es, const QString &uk)
{
    // A single UPDATE writes all three languages at once. An unknown category code changes no row.
    archivio().exec(
        L("UPDATE TB_CATEGORIA SET DESCRIZIONE_FR = :FR, DESCRIZIONE_ES = :ES, DESCRIZIONE_UK = :UK "
          "WHERE CODICE = :C"),
        {{L("FR"), fr}, {L("ES"), es}, {L("UK"), uk}, {L("C"), categoria}});
}

QList<QPair<QString, QString>> TIPI_ANAGRAFICA()
{
    QList<QPair<QString, QString>> elenco;
    for (const QVariantList &x :
         righe(L("SELECT CODICE, DESCR FROM TB_TIPOANAGRAFICA ORDER BY DESCR"), {}, 2))
        elenco << qMakePair(x[0].toString(), x[1].toString());
    return elenco;
}

QList<QPair<int, QString>> ELENCO_CATEGORIE()
{
    QList<QPair<int, QString>> elenco;
    for (const QVariantList &x :
         righe(L("SELECT CODICE, DESCRIZIONE FROM TB_CATEGORIA ORDER BY DESCRIZIONE"), {}, 2))
        elenco << qMakePair(x[0].toInt(), x[1].toString());
    return elenco;
}

int ASSEGNA_MARCHE_DA_CODICE_A_BARRE(const std::function<void(const QString &)> &avanzamento)
{
    db::Database &d = archivio();
    {
        db::Query prima;
        prima.SQL = {L("SELECT CODICE FROM TB_MARCA ORDER BY DESCRIZIONE")};
        prima.Open();
        // An empty publisher table, or a first publisher by description whose code is not 0, ends
        // the run with -1 before any article is read. The braces end this query before the
        // transaction starts.
        if (prima.IsEmpty() || prima.FieldByName(L("CODICE")).AsInteger() != 0)
            return -1;
    }
    const QList<QVariantList> articoli =
        righe(L("SELECT CODICE, CODBAR_UNITARIO FROM TB_ARTICOLO WHERE MARCA = 0"), {}, 2);
    int assegnati = 0;
    db::Transaction tr(d);
    for (const QVariantList &a : articoli) {
        // Takes up to five characters from index 3. Barcode 9788808123456 gives "88081". A barcode
        // of three characters or fewer gives an empty string.
        const QString editore = a.at(1).toString().mid(3, 5);
        // The callback sees each candidate's characters, including those skipped below.
        if (avanzamento)
            avanzamento(editore);
        // a barcode too short gives no characters, which must not match an empty CODICE_EAN
        if (editore.trimmed().isEmpty())
            continue;
        const QVariant marca = d.scalar(
            L("SELECT CODICE FROM TB_MARCA WHERE CODICE_EAN = :EAN ORDER BY CODICE"), {{L("EAN"), editore}});
        // When no publisher has those characters as CODICE_EAN, the article stays at 0 and is not
        // counted.
        if (marca.isNull())
            continue;
        d.exec(L("UPDATE TB_ARTICOLO SET MARCA = :M WHERE CODICE = :C"),
               {{L("M"), marca}, {L("C"), a.at(0)}});
        ++assegnati;
    }
    tr.commit();
    return assegnati;
}
