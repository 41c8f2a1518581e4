/*
 * Builds the text pieces and rows the school printouts use: titles with their volume, compact
 * class lists, the school year line, the body of a pupil barcode, the class heading and the
 * query-based lists. Each loader runs one parameterized query and copies its columns by position
 * into plain structs, some of them computed, such as codes padded with zeros. ADOZIONI_SCUOLA also
 * groups the rows in memory by a sort key, adds up the pupils and composes each group's classes
 * with CLASSI_COMPATTE.
 */
#include "schools/school_prints.h"

#include "core/data/bound_sql.h"

#include <QMap>
#include <algorithm>

// Volume 99 gives " Vol. UNICO"; a positive volume is appended, e.g. ("Storia", 2) gives "Storia
// Vol. 2"; 0 or negative leaves the text unchanged.
QString TITOLO_CON_VOLUME(const QString &descrizione, int volume)
{
    if (volume == 99)
        return descrizione + QStringLiteral(" Vol. UNICO");
    if (volume > 0)
        return descrizione + QStringLiteral(" Vol. ") + QString::number(volume);
    return descrizione;
}

// Sorted by class, then by section ignoring case, and the class number is written only when it
// changes: (1,"A"), (2,"B"), (1,"C") give "1AC2B". Sections are trimmed.
QString CLASSI_COMPATTE(QList<QPair<int, QString>> classi)
{
    std::sort(classi.begin(), classi.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first < b.first : a.second.compare(b.second, Qt::CaseInsensitive) < 0;
    });
    QString out;
    bool prima = true;
    int ultima = 0;
    for (const auto &[classe, sezione] : std::as_const(classi)) {
        if (prima || classe != ultima)
            out += QString::number(classe);
        out += sezione.trimmed();
        ultima = classe;
        prima = false;
    }
    return out;
}

QString RIGA_ANNO_SCOLASTICO(const QDate &aggiornata)
{
    // An invalid date falls back to the current year. The second part is the next year's last two
    // digits padded to two, so a year ending in 99 is followed by 00.
    const int anno = aggiornata.isValid() ? aggiornata.year() : QDate::currentDate().year();
    return QStringLiteral(" anno scolastioco %1/%2")
        .arg(anno, 4, 10, QLatin1Char('0'))
        .arg((anno + 1) % 100, 2, 10, QLatin1Char('0'));
}

QString CORPO_BARCODE_ALUNNO(int ditta, int zupcod, int cliente)
{
    // Two digits of company, five of the code and five of customer, e.g. 1, 23, 456 give
    // "010002300456". A value too wide makes the text longer than 12, and a negative one fits the
    // length with a minus sign inside, so both cases give an empty string.
    const QString corpo = QString::number(ditta).rightJustified(2, QLatin1Char('0')) +
                          QString::number(zupcod).rightJustified(5, QLatin1Char('0')) +
                          QString::number(cliente).rightJustified(5, QLatin1Char('0'));
    return corpo.size() == 12 && ditta >= 0 && zupcod >= 0 && cliente >= 0 ? corpo : QString();
}

QString TESTA_CLASSE::rigaClasse() const
{
    // E.g. class 3, section "B" and a specialization "Scientifico" give "3 B, Scientifico".
    QString r = QString::number(CLASSE) + QLatin1Char(' ') + SEZIONE;
    if (!SPECIALIZZA.isEmpty())
        r += QStringLiteral(", ") + SPECIALIZZA;
    return r;
}

QString TESTA_CLASSE::rigaLuogo() const
{
    return PROVINCIA.isEmpty() ? COMUNE : COMUNE + QStringLiteral(" (") + PROVINCIA + QLatin1Char(')');
}

QString TESTA_CLASSE::rigaScuola() const
{
    // Empty parts would leave double spaces; simplified collapses them and trims the ends.
    return QStringList{TIPO, NOMINATIVO, INDIRIZZO, N_CIV, PROVINCIA}.join(QLatin1Char(' ')).simplified();
}

TESTA_CLASSE CARICA_TESTA_CLASSE(db::Database &db, int classe)
{
    TESTA_CLASSE t;
    bound::Rows r(
        db,
        QStringLiteral("SELECT SCUO_SCUOLA.NOMINATIVO, SCUO_SCUOLA.TIPO, SCUO_SCUOLA.INDIRIZZO, "
                       "SCUO_SCUOLA.N_CIV, SCUO_SCUOLA.COMUNE, SCUO_SCUOLA.PROVINCIA, "
                       "SCUO_SCUOLA.COD_MINISTERIALE, SCUO_SPECIALIZZA.SPECIALIZZA, SCUO_CLASSE.SEZIONE, "
                       "SCUO_CLASSE.CLASSE, SCUO_CLASSE.NUM_ALUNNI, SCUO_CLASSE.AGG_DATA, "
                       "SCUO_CLASSE.MATERIA FROM (SCUO_CLASSE LEFT JOIN SCUO_SCUOLA ON SCUO_SCUOLA.CODICE = "
                       "SCUO_CLASSE.SCUOLA) LEFT JOIN SCUO_SPECIALIZZA ON SCUO_SPECIALIZZA.CODICE = "
                       "SCUO_CLASSE.MATERIA WHERE SCUO_CLASSE.CODICE = ?"),
        {classe});
    // A class that is not found gives the default heading with trovata false.
    if (!r.next())
        return t;
    t.trovata = true;
    t.NOMINATIVO = r.text(0);
    t.TIPO = r.text(1);
    t.INDIRIZZO = r.text(2);
    t.N_CIV = r.text(3);
    t.COMUNE = r.text(4);
    t.PROVINCIA = r.text(5);
    t.COD_MINISTERIALE = r.text(6);
    // The specialization text is kept only when the class's MATERIA is non-zero.
    t.SPECIALIZZA = r.integer(12) != 0 ? r.text(7) : QString();
    t.SEZIONE = r.text(8);
    t.CLASSE = r.integer(9);
    t.NUM_ALUNNI = r.integer(10);
    t.AGG_DATA = r.date(11);
    return t;
}

QList<ALUNNO_CLASSE> ALUNNI_CLASSE_STAMPA(db::Database &db, int classe)
{
    // Grouped by booking date as well, so a customer who booked on two dates appears once per
    // date; MAX picks one internal code and one phone per group.
    bound::Rows r(db,
                  QStringLiteral(
                      "SELECT TB_PRENOTAZIONI.DATA_PRENOT, TB_PRENOTAZIONI.CLIENTE, TB_ANAGRAFICA.COGNOME, "
                      "TB_ANAGRAFICA.NOME, MAX(TB_ANAGRAFICA.COD_INTERNO), MAX(TB_ANAGRAFICA.TEL) "
                      "FROM TB_PRENOTAZIONI INNER JOIN TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = "
                      "TB_PRENOTAZIONI.CLIENTE WHERE TB_PRENOTAZIONI.RIF_LISTA = ? "
                      "GROUP BY TB_PRENOTAZIONI.DATA_PRENOT, TB_PRENOTAZIONI.CLIENTE, TB_ANAGRAFICA.COGNOME, "
                      "TB_ANAGRAFICA.NOME ORDER BY TB_ANAGRAFICA.COGNOME, TB_ANAGRAFICA.NOME, "
                      "TB_PRENOTAZIONI.CLIENTE, TB_PRENOTAZIONI.DATA_PRENOT"),
                  {classe});
    QList<ALUNNO_CLASSE> out;
    while (r.next()) {
        ALUNNO_CLASSE a;
        a.DATA_PRENOT = r.date(0);
        a.CLIENTE = r.integer(1);
        a.NOMINATIVO = r.text(2) + QLatin1Char(' ') + r.text(3);
        // A blank internal code is replaced by the customer number padded to five, e.g. 42 gives
        // "00042".
        a.CODICE = r.text(4).trimmed().isEmpty()
                       ? QString::number(a.CLIENTE).rightJustified(5, QLatin1Char('0'))
                       : r.text(4);
        a.TEL = r.text(5);
        out.append(a);
    }
    return out;
}

QList<TITOLO_ALUNNO> ALUNNI_TITOLI_SCUOLA(db::Database &db, int scuola)
{
    bound::Rows r(db,
                  QStringLiteral(
                      "SELECT SCUO_SCUOLA.NOMINATIVO, SCUO_CLASSE.CLASSE, SCUO_CLASSE.SEZIONE, "
                      "TB_ANAGRAFICA.COGNOME, TB_ANAGRAFICA.NOME, TB_ARTICOLO.DESCRIZIONE, "
                      "TB_ARTICOLO.L_VOLUME, TB_SUBCATEG.DESCRSUBCAT, TB_ARTICOLO.PREZZO, TB_ARTICOLO.L_ISBN "
                      "FROM ((((TB_PRENOTAZIONI INNER JOIN SCUO_CLASSE ON SCUO_CLASSE.CODICE = "
                      "TB_PRENOTAZIONI.RIF_LISTA) INNER JOIN SCUO_SCUOLA ON SCUO_SCUOLA.CODICE = "
                      "SCUO_CLASSE.SCUOLA) INNER JOIN TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = "
                      "TB_PRENOTAZIONI.CLIENTE) LEFT JOIN TB_ARTICOLO ON TB_ARTICOLO.CODICE = "
                      "TB_PRENOTAZIONI.LIBRO) LEFT JOIN TB_SUBCATEG ON TB_SUBCATEG.CODICE = "
                      "TB_ARTICOLO.SUBCATEGORIA WHERE SCUO_SCUOLA.CODICE = ? ORDER BY SCUO_CLASSE.CLASSE, "
                      "SCUO_CLASSE.SEZIONE, TB_ANAGRAFICA.COGNOME, TB_ANAGRAFICA.NOME, "
                      "TB_PRENOTAZIONI.CLIENTE, TB_PRENOTAZIONI.LIBRO"),
                  {scuola});
    QList<TITOLO_ALUNNO> out;
    while (r.next()) {
        TITOLO_ALUNNO t;
        t.SCUOLA = r.text(0);
        t.CLASSE = QString::number(r.integer(1)) + r.text(2);
        t.ALUNNO = r.text(3) + QLatin1Char(' ') + r.text(4);
        t.TITOLO = r.text(5);
        // Only a positive volume is appended, as " vol. " and the number.
        if (r.integer(6) > 0)
            t.TITOLO += QStringLiteral(" vol. ") + QString::number(r.integer(6));
        t.MATERIA = r.text(7);
        t.PREZZO = r.number(8);
        // "978" is put before L_ISBN on every row, an empty one included.
        t.ISBN = QStringLiteral("978") + r.text(9);
        out.append(t);
    }
    return out;
}

QList<RIGA_LISTA_STAMPA> LISTA_CLASSE_STAMPA(db::Database &db, int classe)
{
    // The inner join leaves out list rows whose title is not in TB_ARTICOLO; rows come ordered by
    // adoption state, then subject, then title.
    bound::Rows r(
        db,
        QStringLiteral("SELECT SCUO_LISTALIBRI.A, TB_ARTICOLO.SUBCATEGORIA, TB_SUBCATEG.DESCRSUBCAT, "
                       "TB_ARTICOLO.DESCRIZIONE, TB_ARTICOLO.L_VOLUME, TB_ARTICOLO.LINEA, "
                       "TB_MARCA.DESCRIZIONE, TB_ARTICOLO.CODBAR_UNITARIO FROM ((SCUO_LISTALIBRI "
                       "INNER JOIN TB_ARTICOLO ON TB_ARTICOLO.CODICE = SCUO_LISTALIBRI.LIBRO) LEFT JOIN "
                       "TB_MARCA ON TB_MARCA.CODICE = TB_ARTICOLO.MARCA) LEFT JOIN TB_SUBCATEG ON "
                       "TB_SUBCATEG.CODICE = TB_ARTICOLO.SUBCATEGORIA WHERE SCUO_LISTALIBRI.CLASSE = ? "
                       "ORDER BY SCUO_LISTALIBRI.A, TB_SUBCATEG.DESCRSUBCAT, TB_ARTICOLO.DESCRIZIONE"),
        {classe});
    QList<RIGA_LISTA_STAMPA> out;
    while (r.next()) {
        RIGA_LISTA_STAMPA l;
        l.A = r.integer(0);
        l.MATERIA = r.integer(1) != 0 ? r.text(2) : QString();
        l.TITOLO = TITOLO_CON_VOLUME(r.text(3), r.integer(4));
        l.AUTORE = r.text(5);
        l.MARCA = r.text(6);
        l.CODBAR = r.text(7);
        out.append(l);
    }
    return out;
}

QString RIGA_LISTA_STAMPA::notaAdozione() const
{
    // State 1 gives "Posseduto", 2 "Facoltativo"; 0 and any other value give an empty note.
    return A == 1 ? QStringLiteral("Posseduto") : A == 2 ? QStringLiteral("Facoltativo") : QString();
}

QString CODICE_ADOZIONE_VALORIZZATA(const ADOZIONE_GRUPPO &riga, bool internoPrima)
{
    // The first non-empty code in the chosen order wins; the ISBN is prefixed with "978" only when
    // present. With internoPrima false, no ISBN and L_CODVESP "X", the result is "X".
    const QString isbn = riga.L_ISBN.isEmpty() ? QString() : QStringLiteral("978") + riga.L_ISBN;
    const QStringList ordine = internoPrima ? QStringList{riga.COD_INTERNO, isbn, riga.L_CODVESP}
                                            : QStringList{isbn, riga.L_CODVESP, riga.COD_INTERNO};
    for (const QString &codice : ordine)
        if (!codice.isEmpty())
            return codice;
    return QString();
}

QList<ADOZIONE_GRUPPO> ADOZIONI_SCUOLA(db::Database &db, int scuola, int modo, int ditta)
{
    // The inner joins with SCUO_ASSOCIA for the given company leave out titles whose publisher has
    // no association row for it.
    bound::Rows r(
        db,
        QStringLiteral(
            "SELECT SCUO_LISTALIBRI.LIBRO, SCUO_CLASSE.MATERIA, SCUO_SPECIALIZZA.SPECIALIZZA, "
            "SCUO_CLASSE.CLASSE, "
            "SCUO_CLASSE.SEZIONE, SCUO_CLASSE.NUM_ALUNNI, TB_ANAGRAFICA.RAGSOC, TB_ANAGRAFICA.RAGSOC2, "
            "TB_ANAGRAFICA.FISC_LOCALITA, TB_ANAGRAFICA.FISC_PROV, TB_ANAGRAFICA.TEL, "
            "TB_ARTICOLO.DESCRIZIONE, "
            "TB_ARTICOLO.LINEA, TB_ARTICOLO.COD_INTERNO, TB_ARTICOLO.L_ISBN, TB_ARTICOLO.L_CODVESP, "
            "TB_ARTICOLO.L_VOLUME, TB_MARCA.DESCRIZIONE, TB_ARTICOLO.PREZZO, SCUO_ASSOCIA.COD_FORNITORE "
            "FROM (((((SCUO_LISTALIBRI INNER JOIN SCUO_CLASSE ON SCUO_CLASSE.CODICE = "
            "SCUO_LISTALIBRI.CLASSE) "
            "INNER JOIN TB_ARTICOLO ON TB_ARTICOLO.CODICE = SCUO_LISTALIBRI.LIBRO) "
            "INNER JOIN SCUO_ASSOCIA ON SCUO_ASSOCIA.COD_MARCA = TB_ARTICOLO.MARCA) "
            "INNER JOIN TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = SCUO_ASSOCIA.COD_FORNITORE) "
            "LEFT JOIN TB_MARCA ON TB_MARCA.CODICE = TB_ARTICOLO.MARCA) "
            "LEFT JOIN SCUO_SPECIALIZZA ON SCUO_SPECIALIZZA.CODICE = SCUO_CLASSE.MATERIA "
            "WHERE SCUO_ASSOCIA.COD_DITTA = ? AND SCUO_CLASSE.SCUOLA = ?"),
        {ditta, scuola});
    // Ordered by ordine ignoring case, then supplier, course, internal code and title; gruppo
    // takes no part in the comparison and only travels with the key.
    struct Chiave {
        QString ordine, gruppo;
        int fornitore, corso;
        QString codInterno;
        int libro;
        bool operator<(const Chiave &o) const
        {
            const int c = ordine.compare(o.ordine, Qt::CaseInsensitive);
            if (c != 0)
                return c < 0;
            if (fornitore != o.fornitore)
                return fornitore < o.fornitore;
            if (corso != o.corso)
                return corso < o.corso;
            if (codInterno != o.codInterno)
                return codInterno < o.codInterno;
            return libro < o.libro;
        }
    };
    QMap<Chiave, ADOZIONE_GRUPPO> righe;
    QMap<Chiave, QList<QPair<int, QString>>> classi;
    while (r.next()) {
        QString fornitore = r.text(6) + QLatin1Char(' ') + r.text(7) + QStringLiteral(" - ") + r.text(8) +
                            QStringLiteral(" (") + r.text(9) + QLatin1Char(')');
        if (!r.text(10).isEmpty())
            fornitore += QStringLiteral(" Tel. ") + r.text(10);
        const QString marca = r.text(17);
        // With modo 1 the rows group by publisher name with supplier 0; otherwise by the
        // supplier's RAGSOC, with the full supplier text as GRUPPO and the supplier code telling
        // suppliers apart.
        const Chiave k{modo == 1 ? marca : r.text(6),
                       modo == 1 ? marca : fornitore,
                       modo == 1 ? 0 : r.integer(19),
                       r.integer(1),
                       r.text(13),
                       r.integer(0)};
        // operator[] inserts a default entry for a new key; LIBRO still 0 marks it as fresh, so
        // the title fields are copied from its first row only.
        ADOZIONE_GRUPPO &g = righe[k];
        if (g.LIBRO == 0) {
            g.GRUPPO = k.gruppo;
            g.ORDINE = k.ordine;
            g.corso = r.integer(1);
            g.CORSO = r.text(2);
            g.LIBRO = r.integer(0);
            g.COD_INTERNO = r.text(13);
            g.L_ISBN = r.text(14);
            g.L_CODVESP = r.text(15);
            g.CODICE = g.COD_INTERNO;
            g.TITOLO = TITOLO_CON_VOLUME(r.text(11), r.integer(16));
            g.AUTORE = r.text(12);
            g.PREZZO = r.number(18);
        }
        // Each class row adds its pupils: 1A with 20 and 1B with 22 make 42, and the classes
        // become "1AB".
        g.T_ALUNNI += r.integer(5);
        classi[k].append({r.integer(3), r.text(4)});
    }
    QList<ADOZIONE_GRUPPO> out;
    // QMap walks its keys in order, so the list comes out in the Chiave order.
    for (auto it = righe.begin(); it != righe.end(); ++it) {
        it->CLASSI = CLASSI_COMPATTE(classi.value(it.key()));
        out.append(*it);
    }
    return out;
}

QList<ADOZIONE_CLASSE> ADOZIONI_PER_CLASSE(db::Database &db, int scuola)
{
    bound::Rows r(
        db,
        QStringLiteral("SELECT SCUO_CLASSE.CLASSE, SCUO_CLASSE.SEZIONE, SCUO_CLASSE.NUM_ALUNNI, "
                       "TB_ARTICOLO.DESCRIZIONE, TB_MARCA.DESCRIZIONE FROM ((SCUO_CLASSE INNER JOIN "
                       "SCUO_LISTALIBRI ON SCUO_LISTALIBRI.CLASSE = SCUO_CLASSE.CODICE) INNER JOIN "
                       "TB_ARTICOLO ON TB_ARTICOLO.CODICE = SCUO_LISTALIBRI.LIBRO) LEFT JOIN TB_MARCA ON "
                       "TB_MARCA.CODICE = TB_ARTICOLO.MARCA WHERE SCUO_CLASSE.SCUOLA = ? ORDER BY "
                       "SCUO_CLASSE.CLASSE, SCUO_CLASSE.SEZIONE, SCUO_CLASSE.CODICE, SCUO_LISTALIBRI.CODICE"),
        {scuola});
    QList<ADOZIONE_CLASSE> out;
    while (r.next())
        out.append({QString::number(r.integer(0)) + r.text(1), r.integer(2), r.text(3), r.text(4)});
    return out;
}

QString NOME_SCUOLA_STAMPA(db::Database &db, int scuola)
{
    bound::Rows q(db, QStringLiteral("SELECT TIPO, NOMINATIVO, COMUNE FROM SCUO_SCUOLA WHERE CODICE = ?"),
                  {scuola});
    // A school that is not found gives an empty string; the parts are joined by single spaces
    // without trimming.
    return q.next() ? QStringList{q.text(0), q.text(1), q.text(2)}.join(QLatin1Char(' ')) : QString();
}
