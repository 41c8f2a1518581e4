#include "info_panels_helpers.h"

#include "core/helpers_values.h"
#include "core/settings.h"
#include "core/siblings.h"
#include "platform/jpeg/jpeg.h"

#include <QRandomGenerator>
#include <stdexcept>

int GENERA_NUMERO_CASUALE(int n)
{
    return n < 1 ? 0 : int(QRandomGenerator::global()->bounded(qint64(n) + 1));
}

void LEGGI_DIMENSIONI_JPEG(const QString &nomeFile, int &altezza, int &larghezza)
{
    altezza = 0;
    larghezza = 0;
    const std::optional<QSize> dimensioni = jpeg::readSize(nomeFile);
    if (!dimensioni)
        throw std::runtime_error(
            QStringLiteral("Immagine JPEG non valida: %1").arg(nomeFile).toStdString());
    altezza = dimensioni->height();
    larghezza = dimensioni->width();
}

int ESTRAI_CODICE_DA_NOME(const QString &nome)
{
    const qsizetype trattino = nome.indexOf(QLatin1Char('_'));
    const QString resto = trattino < 0 ? nome : nome.mid(trattino + 1);
    bool ok = false;
    const int codice = resto.toInt(&ok);
    if (!ok)
        throw ErroreConversione(resto);
    return codice;
}

QString DESCRIVI_MESE(int mese, int anno, quint16 &giorni)
{
    static const char *const nomi[] = {"Gennaio", "Febbraio", "Marzo",     "Aprile",  "Maggio",   "Giugno",
                                       "Luglio",  "Agosto",   "Settembre", "Ottobre", "Novembre", "Dicembre"};
    static const quint16 durata[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (mese < 1 || mese > 12)
        return QString();
    giorni = (mese == 2 && anno % 4 == 0) ? 29 : durata[mese - 1];
    return QString::fromLatin1(nomi[mese - 1]);
}

QString EMETTI_SUONO(int n)
{
    const QString file = ESTRAI_CARTELLA(IMPOSTAZIONI.File_WAV_Intro) + QStringLiteral("Suono_")
                         + QString::number(n).rightJustified(3, QLatin1Char('0')) + QStringLiteral(".wav");
    RECORD_DATA_GMA data;
    return ESISTE_FILE(file, data) ? file : QString();
}
