#include "core/helpers_data.h"

#include "core/helpers_query.h"
#include "core/helpers_values.h"
#include "core/notifier.h"
#include "core/settings.h"

#include <cmath>

namespace {

const QString archivio = QStringLiteral("ARCHIVIO_DATI");

// r cut to the given decimals; towards the lira-euro currency 1 half a unit of the last kept
// decimal is added first, which rounds half up.
double taglia(double r, int decimali, bool arrotonda)
{
    const double scala = std::pow(10.0, decimali);
    if (arrotonda)
        r += 0.5 / scala;
    return TRONCA_DECIMALI(r * scala) / scala;
}

} // namespace

double CONVERTI_VALUTA(int da, int verso, QString &simbolo, double importo)
{
    if (da == verso || da == 0)
        return importo;
    simbolo.clear();
    QueryTempo q(archivio);
    q->SQL << QStringLiteral("SELECT TB_CAMBIO.*, TB_MONETE_2.SIMBOLO AS SIMBOLO_2, TB_MONETE_1.SIMBOLO AS SIMBOLO_1 ")
           << QStringLiteral("FROM TB_CAMBIO, TB_MONETE AS TB_MONETE_2 , TB_MONETE AS TB_MONETE_1 ")
           << QStringLiteral("WHERE VALUTA_2 = :DA AND VALUTA_1 = :VERSO AND "
                             "TB_MONETE_2.CODICE = TB_CAMBIO.VALUTA_2 AND TB_MONETE_1.CODICE = TB_CAMBIO.VALUTA_1 ");
    q->SetParam(QStringLiteral("DA"), da);
    q->SetParam(QStringLiteral("VERSO"), verso);
    OPEN_SQL(*q);
    if (q->IsEmpty())
        return 0;
    const double cambio = q->FieldByName(QStringLiteral("VALORE_2")).AsFloat();
    const QString simboloVerso = q->FieldByName(QStringLiteral("SIMBOLO_1")).AsString();
    if (importo == 0) {
        simbolo = simboloVerso;
        return 0;
    }
    // A rate of 0 is no rate: nothing to divide by.
    if (cambio == 0)
        return 0;
    simbolo = simboloVerso;
    double r = std::abs(importo) / cambio;
    const bool versoUno = verso == 1;
    if (importo > 99)
        r = taglia(r, 2, versoUno);
    else if (importo > 9)
        r = taglia(r, 4, versoUno);
    else
        r = taglia(r, 5, versoUno);
    return importo < 0 ? -r : r;
}

void COPIA_CAMPO_PER_TIPO(db::DataSet &destinazione, const db::Field &sorgente, int)
{
    const QVariant v = sorgente.Value();
    if (v.isNull())
        return;
    db::Field campo = destinazione.FieldByName(sorgente.FieldName());
    switch (v.typeId()) {
    case QMetaType::QString:
        campo.SetAsString(v.toString());
        break;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        campo.SetAsInteger(v.toLongLong());
        break;
    case QMetaType::Bool:
        campo.SetAsBoolean(v.toBool());
        break;
    case QMetaType::Float:
    case QMetaType::Double:
        campo.SetAsFloat(v.toDouble());
        break;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        campo.SetAsDateTime(sorgente.AsDateTime());
        break;
    default:
        NOTIFICA().information(QStringLiteral("Valore non Decodificato : [") + sorgente.FieldName() + QLatin1Char(']'));
    }
}

bool VERIFICA_PERMESSO_UTENTE()
{
    if (!db::Database::exists(archivio))
        return false;
    QueryTempo q(archivio);
    q->SetParam(QStringLiteral("UTENTE"), IMPOSTAZIONI.UTENTE_CORRENTE);
    if (!Q_SELEZIONE(*q, QStringLiteral("TB_UTENTI"), QStringLiteral("UTENTE=:UTENTE")))
        return false;
    return q->FieldByName(QStringLiteral("TIPO_PERMESSO")).AsInteger() == 1;
}

QString LEGGI_PARAMETRO_UTENTE(int n, QString &risultato)
{
    risultato.clear();
    if (n != 1 && n != 2)
        return risultato;
    QueryTempo q(archivio);
    q->SetParam(QStringLiteral("UTENTE"), IMPOSTAZIONI.UTENTE_CORRENTE);
    q->SetParam(QStringLiteral("PARAMETRO"), QString::number(n));
    if (!Q_SELEZIONE(*q, QStringLiteral("TB_UTENTI_PERMESSI"), QStringLiteral("UTENTE=:UTENTE AND CODICE_PARAMETRO=:PARAMETRO ")))
        return risultato;
    const QString parametro1 = q->FieldByName(QStringLiteral("PARAMETRO_1")).AsString().trimmed();
    if (n == 2) {
        risultato = q->FieldByName(QStringLiteral("PARAMETRO_1")).AsString();
        return risultato;
    }
    // The table and the column come from data: only names of the schema are accepted.
    const QString colonna = q->FieldByName(QStringLiteral("PARAMETRO_2")).AsString().trimmed();
    const QString valore = q->FieldByName(QStringLiteral("PARAMETRO_3")).AsString();
    const int scelta = q->FieldByName(QStringLiteral("PARAMETRO_4")).AsInteger();
    const db::Database &database = db::Database::byName(archivio);
    if (!database.hasTable(parametro1) || !database.hasColumn(parametro1, colonna))
        return risultato;
    QueryTempo t(archivio);
    t->SetParam(QStringLiteral("VALORE"), valore);
    if (!Q_SELEZIONE(*t, parametro1, colonna + QStringLiteral("=:VALORE")))
        return risultato;
    static const QStringList stampe{QStringLiteral("DOMANDA"), QStringLiteral("STAMPA002"), QStringLiteral("STAMPA002R")};
    risultato = stampe.value(scelta);
    return risultato;
}

double CALCOLA_QTA_ORDINATA_CLIENTI(db::Query &query, int articolo)
{
    if (query.Active())
        query.Close();
    query.SQL.clear();
    query.ClearParams();
    query.SQL << QStringLiteral("SELECT Sum(TB_MOVIMENTO.QTA) AS TOT_QTA, TB_DOCUMENTI.COD_TIPO, TB_MOVIMENTO.TIPO ")
              << QStringLiteral("FROM (TB_ANAGRAFICA INNER JOIN TB_DOCUMENTI ON TB_ANAGRAFICA.CODICE = TB_DOCUMENTI.COD_ANAG) "
                                "INNER JOIN TB_MOVIMENTO ON TB_DOCUMENTI.CODICE = TB_MOVIMENTO.COD_DOCUMENTO ")
              << QStringLiteral("WHERE TB_MOVIMENTO.COD_ARTICOLO = :ARTICOLO AND TB_MOVIMENTO.TIPO = 'O' "
                                "AND TB_DOCUMENTI.COD_TIPO = 10 AND TB_DOCUMENTI.FLAG_STATO >= 0 "
                                "AND TB_DOCUMENTI.FLAG_STATO <= 2 AND TB_ANAGRAFICA.COD_TIPO = 'C' "
                                "AND TB_MOVIMENTO.STATO = 0 AND TB_DOCUMENTI.QUADRATURA <> 11 ");
    query.SetParam(QStringLiteral("ARTICOLO"), articolo);
    if (IMPOSTAZIONI.ZUPCOD == 1061) {
        QString data;
        FORMATTA_DATA_SQL(QStringLiteral("10/31/2013"), data);
        query.SQL << QStringLiteral("AND TB_DOCUMENTI.MOVIM_DATA > ") + data;
    }
    if (IMPOSTAZIONI.ZUPCOD == 1076 || IMPOSTAZIONI.ZUPCOD == 1100) {
        query.SQL << QStringLiteral("AND TB_DOCUMENTI.COD_DITTA = :DITTA ");
        query.SetParam(QStringLiteral("DITTA"), IMPOSTAZIONI.CODICEDITTA);
    }
    query.SQL << QStringLiteral("GROUP BY TB_DOCUMENTI.COD_TIPO, TB_MOVIMENTO.TIPO");
    OPEN_SQL(query);
    return query.IsEmpty() ? 0 : query.FieldByName(QStringLiteral("TOT_QTA")).AsFloat();
}

bool DEDUPLICA_ANAGRAFICA(int vecchio)
{
    QString testo = QStringLiteral("0");
    if (!NOTIFICA().input(QStringLiteral("Deduplica Anagrafiche "), QStringLiteral("Digitare il CODICE di accorpamento : "),
                          testo))
        return true;
    const int nuovo = CONVERTI_IN_INTERO(testo);
    if (nuovo <= 0 || nuovo == vecchio)
        return true;

    db::Database &database = db::Database::byName(archivio);
    QueryTempo q(archivio, true);
    q->SetParam(QStringLiteral("NUOVO"), nuovo);
    q->SetParam(QStringLiteral("VECCHIO"), vecchio);
    if (!Q_SELEZIONE(*q, QStringLiteral("TB_ANAGRAFICA"), QStringLiteral("CODICE=:NUOVO"))) {
        NOTIFICA().warning(QStringLiteral("Nessuna anagrafica con il codice ") + QString::number(nuovo) + QLatin1Char('.'));
        return true;
    }
    const QStringList istruzioni{
        QStringLiteral("UPDATE TB_SCHEDARIO SET ANAGRAFICA = :NUOVO WHERE ANAGRAFICA = :VECCHIO"),
        QStringLiteral("UPDATE TB_DOCUMENTI SET COD_ANAG = :NUOVO WHERE COD_ANAG = :VECCHIO"),
        QStringLiteral("DELETE FROM TB_ANAGRAFICA WHERE CODICE = :VECCHIO"),
    };
    db::Transaction transazione(database);
    for (const QString &istruzione : istruzioni) {
        q->SQL = QStringList{istruzione};
        EXEC_SQL(*q);
    }
    transazione.commit();
    return true;
}
