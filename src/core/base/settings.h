#pragma once
// The installation's settings (IMPOSTAZIONI) and the registry routines every subsystem uses.

#include <QString>
#include <QStringList>
#include <QVariant>

// Registry keys under the current user.
namespace RegKeys
{
inline const QString Base = QStringLiteral("\\Software\\ZUP\\CONTABILITA\\");
inline const QString Archivi = Base + QStringLiteral("ARCHIVI");
inline const QString Generale = Base + QStringLiteral("GENERALE");
inline const QString Cliente = Base + QStringLiteral("CLIENTE_");
inline const QString Documenti = Base + QStringLiteral("DOCUMENTI");
inline const QString Trevandola = Base + QStringLiteral("TREVANDOLA");
inline const QString Errori = Base + QStringLiteral("ERRORI");
inline const QString Odbc = QStringLiteral("\\Software\\ODBC\\ODBC.INI\\CONTABILITA_ODBC");
} // namespace RegKeys

struct ZUP_Setting {
    int ZUPCOD = 0;
    QString Sentiero_Dati;
    QString DB_Principale;
    QString DB_Secondario;
    QString DB_Scolastico;
    QString DB_PrimaNota;
    QString DB_Comuni;
    QString DB_Banche;
    QString SENTIERO_LOG;
    QString DIR_TRASFERIMENTO;
    QString DIR_DOCUMENTI;
    QString PA_DOCUMENTI;
    QString PA_DOCUMENTI_IN;
    QString ARCHIVIAFE_IN;
    QString ARCHIVIAFE_OUT;
    QString NCOPIE_3;
    QString NCOPIE_1;
    QString VALUTA_ARTICOLO;
    QString PREZZO_IVA;
    QString PREZZOA_IVA;
    int COD_IVA_DEFAULT = 0;
    int CODAGENTE_PREDEFINITO = 0;
    QString IP_SERVER;
    QString UTENTE_CORRENTE;
    QString PASSWORD_CORRENTE; // never written to the registry
    QString File_Splash_01;
    QString File_WAV_Intro;
    QString LINK_FOTO;
    QString IVA_SPEDIZIONE;
    int COD_IVA_SPEDIZIONE = 0;
    int COD_IVA_INCASSO = 0;
    QString FATT_STAMPA_IM;
    QString DDT_STAMPA_IM;
    QString DDT_STAMPA_TOT;
    QString MULTIDITTA;
    int CODICEDITTA = 0;
    int TIPO_DATABASE = 0;
    QString DOCUMENTO_001;
    int ANNO_CORRENTE = 0;
    QString MAGAZZINO_DAL;
    QString MAGAZZINO_AL;
    int CIFRE_DECIMALI = 0;
    QString ULTIMO_PREZZO;
    QString APREZZO_ACQ;
    QString DATA_ULTIMO_INVENTARIO;
    QString PRG_VESPRA;
    QString CENTRICOSTO;
    QString VINCOLO_ASSOCIA;
    QString SCUO_BARCODE;
    QString SCUO_CLIENTI;
    QString PERC_RIVALSA;
    QString FATT_DEFISCA;
    QString NOTE_ARTICOLO;
    QString ISBN_INLISTA;
    QString RIASSEGNAMENTO;
    QString FLAG_ARROTONDAMENTO; // one character
    QString STAMPANTE_PLUVEN;
    QString STAMPANTE_ETICHETTE;
    QString STAMPANTE_PDF;
    QString STAMPANTE_PREDEFINITA;
    int STATO_VISUALIZZA_QUERY = 0;
    QString MAIL_SISTEMA;
    QString PATH_MISURATORE_FISCALE;
    QString ORDINI_DITTA;
};

// The ODBC source's connection values.
struct ZUP_ParametriDB {
    QString DATABASE;
    QString UID;
    QString PWD;
    QString PORT;
    QString SERVER;
};

// The FTP account of the file upload.
struct ZUP_ParametriFtp {
    QString FFTP_USER;
    QString FFTP_PASSWORD;
    QString FFTP_HOSTNAME;
    QString FFTP_PORT;
};

extern ZUP_Setting IMPOSTAZIONI;
extern ZUP_ParametriDB Parametri_DB;
extern ZUP_ParametriFtp Parametri_Ftp;

// Kinds of LEGGI_REGISTRO / SCRIVI_REGISTRO.
enum TipoRegistro { REG_BOOLEANO = 0, REG_TESTO = 1, REG_INTERO = 2 };

// Reads IMPOSTAZIONI from the registry; the names of the numbers that are not valid (they keep
// their default, and the settings are saved back) go to nonValidi. False when there is one.
// CARICA_IMPOSTAZIONI (settings_load.h) logs them as well.
bool LEGGI_IMPOSTAZIONI(QStringList &nonValidi);
void SALVA_IMPOSTAZIONI();
bool LEGGI_REGISTRO(const QString &chiave, const QString &nome, int tipo, QVariant &valore);
void SCRIVI_REGISTRO(const QString &chiave, const QString &nome, int tipo, const QVariant &valore);
QString LEGGI_STRINGA_REGISTRO(const QString &chiave, const QString &nome);

// The per-installation key of the current installation code.
QString CHIAVE_INSTALLAZIONE();
