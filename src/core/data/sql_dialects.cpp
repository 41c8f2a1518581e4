// Text rewriting of Jet statements for the configured dialect, and the dialect-dependent
// literal builders.

#include "core/data/sql_dialects.h"
#include "core/base/settings.h"

#include <QRegularExpression>
#include <functional>
#include <stdexcept>

namespace
{

// 0: the text runs as written (the SQLite adapter reads Jet); 1: server through ODBC
// (full rewrite); 2: server directly (iif and quotes only).
enum Dialetto { Jet = 0, Odbc = 1, Server = 2 };

int dialetto()
{
    return IMPOSTAZIONI.TIPO_DATABASE;
}

// Both server dialects take the literal forms of the ODBC dialect.
bool formeServer()
{
    return dialetto() == Odbc || dialetto() == Server;
}

// Which characters of a line lie inside a '...' or "..." literal (its quotes included); a
// doubled quote stays inside, and a literal left open runs to the end of the line.
QList<bool> dentroLetterali(const QString &riga)
{
    QList<bool> dentro(riga.size(), false);
    for (qsizetype i = 0; i < riga.size(); ++i) {
        const QChar q = riga.at(i);
        if (q != QLatin1Char('\'') && q != QLatin1Char('"'))
            continue;
        qsizetype j = i + 1;
        while (j < riga.size()) {
            if (riga.at(j) == q) {
                if (j + 1 < riga.size() && riga.at(j + 1) == q) {
                    j += 2;
                    continue;
                }
                break;
            }
            ++j;
        }
        const qsizetype fine = std::min(j, riga.size() - 1);
        for (qsizetype k = i; k <= fine; ++k)
            dentro[k] = true;
        i = fine;
    }
    return dentro;
}

// The first occurrence of cerca from da that lies wholly outside the literals; -1 when none.
qsizetype trovaFuori(const QString &riga, const QString &cerca, qsizetype da = 0,
                     Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    const QList<bool> dentro = dentroLetterali(riga);
    for (qsizetype i = riga.indexOf(cerca, da, cs); i >= 0; i = riga.indexOf(cerca, i + 1, cs)) {
        bool fuori = true;
        for (qsizetype k = i; k < i + cerca.size() && fuori; ++k)
            fuori = !dentro.at(k);
        if (fuori)
            return i;
    }
    return -1;
}

// When the line holds marcatore as written outside its literals, the first occurrence there,
// matched ignoring case, becomes nuovo.
void sostituisciSeContiene(QString &riga, const QString &marcatore, const QString &nuovo)
{
    if (trovaFuori(riga, marcatore) < 0)
        return;
    const qsizetype i = trovaFuori(riga, marcatore, 0, Qt::CaseInsensitive);
    if (i >= 0)
        riga.replace(i, marcatore.size(), nuovo);
}

// Every vecchio (one character) outside the literals becomes nuovo.
void sostituisciFuori(QString &riga, QChar vecchio, const QString &nuovo)
{
    const QList<bool> dentro = dentroLetterali(riga);
    QString r;
    r.reserve(riga.size());
    for (qsizetype i = 0; i < riga.size(); ++i)
        if (riga.at(i) == vecchio && !dentro.at(i))
            r += nuovo;
        else
            r += riga.at(i);
    riga = r;
}

// One step per spelling, so a line keeps the second of two "iif" written alike.
void traduciIif(QString &riga)
{
    for (const char *iif : {"iif", "IIf", "IIF"})
        sostituisciSeContiene(riga, QLatin1String(iif), QStringLiteral("if"));
}

// "..." literals become '...' literals with the same text; '...' literals stay as written.
void virgoletteSingole(QString &riga)
{
    QString r;
    r.reserve(riga.size() + 2);
    const qsizetype n = riga.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar q = riga.at(i);
        if (q != QLatin1Char('\'') && q != QLatin1Char('"')) {
            r += q;
            continue;
        }
        qsizetype j = i + 1;
        QString testo;
        while (j < n) {
            if (riga.at(j) == q) {
                if (j + 1 < n && riga.at(j + 1) == q) {
                    testo += q;
                    j += 2;
                    continue;
                }
                break;
            }
            testo += riga.at(j);
            ++j;
        }
        if (q == QLatin1Char('\'')) {
            r += QStringView(riga).mid(i, std::min(j + 1, n) - i);
        } else {
            testo.replace(QLatin1Char('\''), QStringLiteral("''"));
            r += QLatin1Char('\'') + testo + (j < n ? QStringLiteral("'") : QString());
        }
        i = j;
    }
    riga = r;
}

// "*" becomes "%" inside the pattern literal that follows each "LIKE" written as parola.
void jollyLike(QString &riga, const QString &parola)
{
    for (qsizetype i = trovaFuori(riga, parola); i >= 0; i = trovaFuori(riga, parola, i + 1)) {
        qsizetype j = i + parola.size();
        while (j < riga.size() && riga.at(j).isSpace())
            ++j;
        if (j >= riga.size() || (riga.at(j) != QLatin1Char('\'') && riga.at(j) != QLatin1Char('"')))
            continue;
        const QChar q = riga.at(j);
        for (qsizetype k = j + 1; k < riga.size(); ++k) {
            if (riga.at(k) == q) {
                if (k + 1 < riga.size() && riga.at(k + 1) == q) {
                    ++k;
                    continue;
                }
                break;
            }
            if (riga.at(k) == QLatin1Char('*'))
                riga[k] = QLatin1Char('%');
        }
    }
}

// Jet date literals "#m/d/yyyy#" outside the literals as 'yyyy-mm-dd' (with their time, when
// written), which the server compares as a date.
void traduciDateJet(QString &riga)
{
    static const QRegularExpression data(
        QStringLiteral("#(\\d{1,2})/(\\d{1,2})/(\\d{4})(\\s+\\d{1,2}:\\d{2}(?::\\d{2})?)?#"));
    if (!riga.contains(QLatin1Char('#')))
        return;
    const QList<bool> dentro = dentroLetterali(riga);
    QString r;
    qsizetype da = 0;
    for (auto it = data.globalMatch(riga); it.hasNext();) {
        const auto m = it.next();
        if (dentro.at(m.capturedStart()))
            continue;
        r += QStringView(riga).mid(da, m.capturedStart() - da);
        r += QStringLiteral("'%1-%2-%3'")
                 .arg(m.captured(3))
                 .arg(m.captured(1).toInt(), 2, 10, QLatin1Char('0'))
                 .arg(m.captured(2).toInt(), 2, 10, QLatin1Char('0'));
        if (!m.captured(4).isEmpty())
            r.insert(r.size() - 1, QLatin1Char(' ') + m.captured(4).trimmed());
        da = m.capturedEnd();
    }
    r += QStringView(riga).mid(da);
    riga = r;
}

// The rewrite steps, each changing delimiters and functions only outside the literals, so that
// a literal's text reaches the server as written; backslashes are not doubled (the server
// sessions read them as ordinary characters).
void traduciRigaOdbc(QString &riga)
{
    traduciIif(riga);
    virgoletteSingole(riga);
    for (const char *like : {"LIKE", "like", "Like"})
        jollyLike(riga, QLatin1String(like));
    TRADUCI_FORMAT_DATA_SQL(riga, riga);
    traduciDateJet(riga);
    sostituisciFuori(riga, QLatin1Char('#'), QStringLiteral("'"));
    TRADUCI_CONCAT_SQL(riga, riga);
    TRADUCI_VAL_SQL(riga, riga);
    sostituisciSeContiene(riga, QStringLiteral("Delete *"), QStringLiteral("DELETE  "));
    sostituisciSeContiene(riga, QStringLiteral("DELETE *"), QStringLiteral("DELETE  "));
    sostituisciSeContiene(riga, QStringLiteral("= null"), QStringLiteral(" is null "));
    sostituisciSeContiene(riga, QStringLiteral("= NULL"), QStringLiteral(" is null "));
}

// Single quotes become double quotes. A quote doubled inside a literal stays one quote of
// its text ('l''arte' becomes "l'arte", not "l""arte", which would store l"arte).
void traduciRigaServer(QString &riga)
{
    traduciIif(riga);
    QString r;
    r.reserve(riga.size() + 2);
    const qsizetype n = riga.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = riga.at(i);
        if (c == QLatin1Char('"')) {
            // A literal already in double quotes stays as written.
            const qsizetype fine = riga.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype fino = fine < 0 ? n : fine + 1;
            r += QStringView(riga).mid(i, fino - i);
            i = fino - 1;
            continue;
        }
        if (c != QLatin1Char('\'')) {
            r += c;
            continue;
        }
        qsizetype j = i + 1;
        QString testo;
        bool chiuso = false;
        while (j < n) {
            if (riga.at(j) == QLatin1Char('\'')) {
                if (j + 1 < n && riga.at(j + 1) == QLatin1Char('\'')) {
                    testo += QLatin1Char('\'');
                    j += 2;
                    continue;
                }
                chiuso = true;
                break;
            }
            if (riga.at(j) == QLatin1Char('"'))
                testo += QLatin1Char('"');
            testo += riga.at(j);
            ++j;
        }
        if (!chiuso) {
            // An unbalanced quote: plain replacement for the rest of the line.
            QString resto = riga.mid(i);
            resto.replace(QLatin1Char('\''), QLatin1Char('"'));
            r += resto;
            break;
        }
        r += QLatin1Char('"') + testo + QLatin1Char('"');
        i = j;
    }
    riga = r;
}

// Splits the text at the first apertura and the first ")" after it, both outside the literals;
// false when either is missing.
// The arguments of a call's parentheses: the text split at the commas outside literals.
QStringList argomentiFuori(const QString &testo)
{
    const QList<bool> dentro = dentroLetterali(testo);
    QStringList argomenti;
    qsizetype inizio = 0;
    for (qsizetype i = 0; i < testo.size(); ++i)
        if (testo.at(i) == QLatin1Char(',') && !dentro.at(i)) {
            argomenti << testo.mid(inizio, i - inizio);
            inizio = i + 1;
        }
    argomenti << testo.mid(inizio);
    return argomenti;
}

bool dividiAllaParentesi(const QString &testo, const QString &apertura, QString &prima, QString &dentro,
                         QString &dopo)
{
    const qsizetype inizio = trovaFuori(testo, apertura);
    if (inizio < 0)
        return false;
    const qsizetype corpo = inizio + apertura.size();
    const qsizetype fine = trovaFuori(testo, QStringLiteral(")"), corpo);
    if (fine < 0)
        return false;
    prima = testo.left(inizio);
    dentro = testo.mid(corpo, fine - corpo);
    dopo = testo.mid(fine + 1).trimmed();
    return true;
}

int leggiIntero(const QString &testo)
{
    bool ok = false;
    const int n = testo.toInt(&ok);
    if (!ok)
        throw std::invalid_argument(
            QStringLiteral("'%1' non è un valore intero valido").arg(testo).toStdString());
    return n;
}

// "m/d/yyyy" or "yyyy/m/d" without leading zeros.
QString mdy(const RECORD_DATA_GMA &d)
{
    return QStringLiteral("%1/%2/%3").arg(d.MESE).arg(d.GIORNO).arg(d.ANNO);
}
QString ymd(const RECORD_DATA_GMA &d)
{
    return QStringLiteral("%1/%2/%3").arg(d.ANNO).arg(d.MESE).arg(d.GIORNO);
}

void componiLike(const std::function<bool(const QString &)> &occupato,
                 const std::function<void(const QString &, const QVariant &)> &lega, const QString &campo,
                 const QString &testo, const QString &connettore, QString &risultato)
{
    const QStringList parole = testo.split(QLatin1Char(' '));
    QString condizioni;
    int n = 0;
    for (qsizetype i = 0; i < parole.size(); ++i) {
        QString nome;
        do
            nome = QStringLiteral("LIKE_") + QString::number(++n);
        while (occupato(nome));
        lega(nome, likeAnywhere(parole[i].trimmed()));
        if (i > 0)
            condizioni += QLatin1Char(' ') + connettore + QLatin1Char(' ');
        condizioni += campo + QStringLiteral(" LIKE :") + nome + QStringLiteral(" ESCAPE '!' ");
    }
    risultato = QStringLiteral(" (") + condizioni + QStringLiteral(") ");
}

} // namespace

QString escapeLike(const QString &testo)
{
    QString r;
    r.reserve(testo.size() + 4);
    for (const QChar c : testo) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            r += QLatin1Char('!');
        r += c;
    }
    return r;
}

QString likeAnywhere(const QString &testo)
{
    return QLatin1Char('%') + escapeLike(testo) + QLatin1Char('%');
}

QStringList &TRADUCI_SQL(QStringList &righe)
{
    switch (dialetto()) {
    case Odbc:
        for (QString &riga : righe)
            traduciRigaOdbc(riga);
        break;
    case Server:
        for (QString &riga : righe)
            traduciRigaServer(riga);
        break;
    default:
        break;
    }
    return righe;
}

QString SOSTITUISCI_PRIMA_OCCORRENZA(const QString &testo, const QString &vecchio, const QString &nuovo)
{
    if (vecchio.isEmpty())
        return testo;
    const qsizetype i = testo.indexOf(vecchio, 0, Qt::CaseInsensitive);
    if (i < 0)
        return testo;
    QString r = testo;
    return r.replace(i, vecchio.size(), nuovo);
}

void SOSTITUISCI_CARATTERE(const QString &testo, const QString &vecchio, const QString &nuovo,
                           QString &risultato)
{
    if (vecchio.isEmpty()) {
        risultato = testo;
        return;
    }
    QString r;
    qsizetype da = 0;
    for (qsizetype i = testo.indexOf(vecchio); i >= 0; i = testo.indexOf(vecchio, da)) {
        r += QStringView(testo).mid(da, i - da);
        r += nuovo;
        da = i + 1; // only the first character of a match is consumed
    }
    r += QStringView(testo).mid(da);
    risultato = r;
}

void TRADUCI_FORMAT_DATA_SQL(const QString &testo, QString &risultato)
{
    QString prima, dentro, dopo;
    if (!dividiAllaParentesi(testo, QStringLiteral("Format("), prima, dentro, dopo)) {
        risultato = testo;
        return;
    }
    dentro = SOSTITUISCI_PRIMA_OCCORRENZA(dentro, QStringLiteral("dd"), QStringLiteral("%d"));
    dentro = SOSTITUISCI_PRIMA_OCCORRENZA(dentro, QStringLiteral("mm"), QStringLiteral("%m"));
    dentro = SOSTITUISCI_PRIMA_OCCORRENZA(dentro, QStringLiteral("yyyy"), QStringLiteral("%Y"));
    risultato = prima + QStringLiteral("DATE_FORMAT(") + dentro + QStringLiteral(" )") + dopo;
}

void TRADUCI_CONCAT_SQL(const QString &testo, QString &risultato)
{
    if (dialetto() == Jet) {
        risultato = testo;
        return;
    }
    if (!formeServer()) {
        risultato.clear();
        return;
    }
    QString prima, dentro, dopo;
    if (testo.contains(QStringLiteral("Concat")) ||
        !dividiAllaParentesi(testo, QStringLiteral("("), prima, dentro, dopo) ||
        !(dentro.contains(QStringLiteral("' '")) || dentro.contains(QStringLiteral("' n° '")))) {
        risultato = testo;
        return;
    }
    // The parentheses of a call with several arguments (the "if" an IIf became): each argument
    // that joins texts becomes a Concat of its own, inside the call, which keeps its parentheses.
    const QStringList argomenti = argomentiFuori(dentro);
    if (argomenti.size() > 1) {
        QStringList nuovi;
        for (QString a : argomenti) {
            if (trovaFuori(a, QStringLiteral("+")) >= 0) {
                const qsizetype spazi = a.indexOf(a.trimmed());
                QString corpo = a.trimmed();
                sostituisciFuori(corpo, QLatin1Char('+'), QStringLiteral(","));
                a = a.left(spazi) + QStringLiteral("Concat(") + corpo + QLatin1Char(')');
            }
            nuovi << a;
        }
        risultato = prima + QLatin1Char('(') + nuovi.join(QLatin1Char(',')) + QLatin1Char(')') + dopo;
        return;
    }
    sostituisciFuori(dentro, QLatin1Char('+'), QStringLiteral(","));
    risultato = prima + QStringLiteral(" Concat(") + dentro + QLatin1Char(')') + dopo;
}

void TRADUCI_VAL_SQL(const QString &testo, QString &risultato)
{
    QString prima, dentro, dopo;
    if (!dividiAllaParentesi(testo, QStringLiteral("Val("), prima, dentro, dopo)) {
        risultato = testo;
        return;
    }
    risultato = prima + QStringLiteral(" CAST(") + dentro + QStringLiteral(" AS UNSIGNED)") + dopo;
}

void FORMATTA_DATA_SQL(const QString &data, QString &risultato)
{
    if (dialetto() == Jet) {
        risultato = QLatin1Char('#') + data + QLatin1Char('#');
    } else if (formeServer()) {
        const int mese = leggiIntero(data.mid(0, 2));
        const int giorno = leggiIntero(data.mid(3, 2));
        const int anno = leggiIntero(data.mid(6));
        risultato = QStringLiteral("'%1/%2/%3'")
                        .arg(anno, 4, 10, QLatin1Char('0'))
                        .arg(mese, 2, 10, QLatin1Char('0'))
                        .arg(giorno, 2, 10, QLatin1Char('0'));
    } else {
        risultato.clear();
    }
}

void FORMATTA_CONDIZIONE_DATA_SQL(const QString &campo, const RECORD_DATA_GMA &data, bool parentesi,
                                  QString &risultato)
{
    const QString apri = parentesi ? QStringLiteral("(") : QString();
    const QString chiudi = parentesi ? QStringLiteral(")") : QString();
    const QString uguale = campo.isEmpty() ? QString() : QStringLiteral(" = ");
    const QString inizio = QLatin1Char(' ') + apri + QLatin1Char(' ') + campo + uguale;
    if (dialetto() == Jet)
        risultato = inizio + QStringLiteral(" #") + mdy(data) + QLatin1Char('#') + chiudi + QLatin1Char(' ');
    else if (formeServer())
        risultato = inizio + QStringLiteral(" DATE_FORMAT('") + ymd(data) +
                    QStringLiteral("','%Y%m%d000000') ") + chiudi + QLatin1Char(' ');
    else
        risultato.clear();
}

void FORMATTA_INTERVALLO_DATE_SQL(const QString &campo, const RECORD_DATA_GMA &dal, const RECORD_DATA_GMA &al,
                                  QString &risultato)
{
    if (dialetto() == Jet)
        risultato = QStringLiteral(" ( ") + campo + QStringLiteral(" between #") + mdy(dal) +
                    QStringLiteral("# ") + QStringLiteral(" and #") + mdy(al) + QStringLiteral("# ) ");
    else if (formeServer())
        risultato = QStringLiteral(" ( ") + campo + QStringLiteral(" between date_format('") + ymd(dal) +
                    QStringLiteral("','%Y%m%d000000') AND ") + QStringLiteral(" date_format('") + ymd(al) +
                    QStringLiteral("','%Y%m%d000000') )");
    else
        risultato.clear();
}

void FORMATTA_BOOLEANO_SQL(const QString &testo, QString &risultato)
{
    const QString t = testo.trimmed();
    if (dialetto() == Jet)
        risultato = t;
    else if (formeServer())
        risultato = t == QLatin1String("TRUE") ? QStringLiteral("1") : QStringLiteral("0");
    else
        risultato.clear();
}

void COMPONI_CONDIZIONE_LIKE(db::Query &query, const QString &campo, const QString &testo,
                             const QString &connettore, bool, QString &risultato)
{
    const QStringList esistenti = query.ParamNames();
    componiLike(
        [&](const QString &nome) {
            return esistenti.contains(nome, Qt::CaseInsensitive) || query.Param(nome).isValid();
        },
        [&](const QString &nome, const QVariant &valore) { query.SetParam(nome, valore); }, campo, testo,
        connettore, risultato);
}

void COMPONI_CONDIZIONE_LIKE(QVariantMap &parametri, const QString &campo, const QString &testo,
                             const QString &connettore, bool, QString &risultato)
{
    componiLike(
        [&](const QString &nome) {
            const QStringList chiavi = parametri.keys();
            return chiavi.contains(nome, Qt::CaseInsensitive);
        },
        [&](const QString &nome, const QVariant &valore) { parametri.insert(nome, valore); }, campo, testo,
        connettore, risultato);
}
