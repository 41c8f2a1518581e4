#include "core/base/settings.h"

#include "platform/registry/registry.h"

#include <QDate>

ZUP_Setting IMPOSTAZIONI;
ZUP_ParametriDB Parametri_DB;
ZUP_ParametriFtp Parametri_Ftp;

namespace
{

// Applies the naming rule: "*" + name reaches the key itself, a plain name the key
// followed by the installation code.
void risolviChiave(const QString &chiave, const QString &nome, QString &k, QString &n)
{
    if (nome.contains(QLatin1Char('*'))) {
        k = chiave;
        n = nome.mid(1);
    } else {
        k = chiave + QString::number(IMPOSTAZIONI.ZUPCOD);
        n = nome;
    }
}

// Reads settings values as texts from one key; integers convert from their text.
class LettoreChiave
{
  public:
    explicit LettoreChiave(const QString &key) : m_key(key) {}

    QString testo(const QString &nome) const
    {
        Registry &reg = Registry::currentUser();
        if (auto s = reg.readString(m_key, nome))
            return *s;
        if (auto i = reg.readInteger(m_key, nome))
            return QString::number(*i);
        return QString();
    }

    // A text that is empty or not a number keeps the default and is listed in nonValidi.
    void intero(const QString &nome, int &campo, QStringList &nonValidi) const
    {
        bool conv = false;
        const int v = testo(nome).trimmed().toInt(&conv);
        if (conv)
            campo = v;
        else
            nonValidi << nome;
    }

  private:
    QString m_key;
};

} // namespace

QString CHIAVE_INSTALLAZIONE()
{
    return RegKeys::Cliente + QString::number(IMPOSTAZIONI.ZUPCOD);
}

bool LEGGI_REGISTRO(const QString &chiave, const QString &nome, int tipo, QVariant &valore)
{
    Registry &reg = Registry::currentUser();
    if (!reg.accessible())
        return false;
    QString k, n;
    risolviChiave(chiave, nome, k, n);
    switch (tipo) {
    case REG_TESTO:
        valore = reg.readString(k, n).value_or(QString());
        return true;
    case REG_BOOLEANO:
        if (auto b = reg.readBool(k, n)) {
            valore = *b;
            return true;
        }
        break;
    default:
        if (auto i = reg.readInteger(k, n)) {
            valore = static_cast<int>(*i);
            return tipo != REG_INTERO || *i != 0;
        }
        break;
    }
    // Missing or of another type: created as 0 so that it exists from now on.
    valore = 0;
    SCRIVI_REGISTRO(chiave, nome, tipo, valore);
    return tipo != REG_INTERO;
}

void SCRIVI_REGISTRO(const QString &chiave, const QString &nome, int tipo, const QVariant &valore)
{
    Registry &reg = Registry::currentUser();
    QString k, n;
    risolviChiave(chiave, nome, k, n);
    switch (tipo) {
    case REG_BOOLEANO:
        reg.writeBool(k, n, valore.toBool());
        break;
    case REG_TESTO:
        reg.writeString(k, n, valore.toString());
        break;
    default:
        reg.writeInteger(k, n, valore.toLongLong());
        break;
    }
    reg.sync();
}

QString LEGGI_STRINGA_REGISTRO(const QString &chiave, const QString &nome)
{
    return Registry::currentUser().readString(chiave, nome).value_or(QString());
}

namespace
{

// The key a setting lives under; the per-installation key follows the ZUPCOD read before it.
enum class Chiave { Archivi, Generale, Cliente, Documenti, Trevandola };

QString percorsoChiave(Chiave c)
{
    switch (c) {
    case Chiave::Archivi:
        return RegKeys::Archivi;
    case Chiave::Generale:
        return RegKeys::Generale;
    case Chiave::Cliente:
        return CHIAVE_INSTALLAZIONE();
    case Chiave::Documenti:
        return RegKeys::Documenti;
    case Chiave::Trevandola:
        return RegKeys::Trevandola;
    }
    return QString();
}

enum Modo : unsigned {
    LettaEScritta = 0,
    SoloLettura = 1,    // read here, never written by SALVA_IMPOSTAZIONI
    PrimoCarattere = 2, // only the first character is kept
    ZeroSeVuoto = 4,    // an empty text gives 0 without failing the load
};

// One setting: where it is read and written, into which field of IMPOSTAZIONI.
struct Voce {
    Chiave chiave;
    const char *nome;
    QString ZUP_Setting::*testo = nullptr;
    int ZUP_Setting::*intero = nullptr;
    unsigned modo = LettaEScritta;
    const char *nomeScritto = nullptr; // written under another spelling (same value: names ignore case)
};

constexpr Voce txt(Chiave c, const char *nome, QString ZUP_Setting::*campo, unsigned modo = LettaEScritta,
                   const char *nomeScritto = nullptr)
{
    return {c, nome, campo, nullptr, modo, nomeScritto};
}

constexpr Voce num(Chiave c, const char *nome, int ZUP_Setting::*campo, unsigned modo = LettaEScritta)
{
    return {c, nome, nullptr, campo, modo, nullptr};
}

using Imp = ZUP_Setting;
using enum Chiave;

// Every setting of IMPOSTAZIONI kept in the registry, in the order CARICA_IMPOSTAZIONI reads them.
// The archive paths are written by the login's archive window, MAIL_SISTEMA by the settings
// dialog; PASSWORD_CORRENTE is never stored.
const Voce kVoci[] = {
    txt(Archivi, "Sentiero_Dati", &Imp::Sentiero_Dati),

    txt(Generale, "PREZZO_IVA", &Imp::PREZZO_IVA),
    txt(Generale, "PREZZOA_IVA", &Imp::PREZZOA_IVA),
    txt(Generale, "VALUTA_ARTICOLO", &Imp::VALUTA_ARTICOLO),
    txt(Generale, "IP_SERVER", &Imp::IP_SERVER),
    txt(Generale, "IVA_SPEDIZIONE", &Imp::IVA_SPEDIZIONE),
    txt(Generale, "MULTIDITTA", &Imp::MULTIDITTA),
    num(Generale, "ZUPCOD", &Imp::ZUPCOD),
    txt(Generale, "FATT_STAMPA_IM", &Imp::FATT_STAMPA_IM),
    txt(Generale, "DDT_STAMPA_IM", &Imp::DDT_STAMPA_IM),
    txt(Generale, "NCOPIE_1", &Imp::NCOPIE_1),
    txt(Generale, "NCOPIE_3", &Imp::NCOPIE_3),

    txt(Cliente, "DIR_TRASFERIMENTO", &Imp::DIR_TRASFERIMENTO),
    txt(Cliente, "DB_Principale", &Imp::DB_Principale, SoloLettura),
    txt(Cliente, "DB_PrimaNota", &Imp::DB_PrimaNota, SoloLettura),
    txt(Cliente, "DB_Comuni", &Imp::DB_Comuni),
    txt(Cliente, "DB_Banche", &Imp::DB_Banche),
    txt(Cliente, "DB_Secondario", &Imp::DB_Secondario),
    txt(Cliente, "DB_Scolastico", &Imp::DB_Scolastico, SoloLettura),
    txt(Cliente, "SENTIERO_LOG", &Imp::SENTIERO_LOG),
    txt(Cliente, "DIR_DOCUMENTI", &Imp::DIR_DOCUMENTI),
    txt(Cliente, "PA_DOCUMENTI", &Imp::PA_DOCUMENTI),
    txt(Cliente, "PA_DOCUMENTI_IN", &Imp::PA_DOCUMENTI_IN),
    txt(Cliente, "ARCHIVIAFE_IN", &Imp::ARCHIVIAFE_IN),
    txt(Cliente, "ARCHIVIAFE_OUT", &Imp::ARCHIVIAFE_OUT),
    txt(Cliente, "PATH_MISURATORE_FISCALE", &Imp::PATH_MISURATORE_FISCALE),
    num(Cliente, "ANNO_CORRENTE", &Imp::ANNO_CORRENTE),
    txt(Cliente, "MAGAZZINO_DAL", &Imp::MAGAZZINO_DAL),
    txt(Cliente, "MAGAZZINO_AL", &Imp::MAGAZZINO_AL),
    num(Cliente, "CIFRE_DECIMALI", &Imp::CIFRE_DECIMALI),
    txt(Cliente, "ULTIMO_PREZZO", &Imp::ULTIMO_PREZZO),
    txt(Cliente, "DATA_ULTIMO_INVENTARIO", &Imp::DATA_ULTIMO_INVENTARIO),
    txt(Cliente, "APREZZO_ACQ", &Imp::APREZZO_ACQ),
    txt(Cliente, "VINCOLO_ASSOCIA", &Imp::VINCOLO_ASSOCIA),
    txt(Cliente, "SCUO_BARCODE", &Imp::SCUO_BARCODE),
    txt(Cliente, "SCUO_CLIENTI", &Imp::SCUO_CLIENTI),
    txt(Cliente, "PERC_RIVALSA", &Imp::PERC_RIVALSA),
    txt(Cliente, "FATT_DEFISCA", &Imp::FATT_DEFISCA),
    txt(Cliente, "CENTRICOSTO", &Imp::CENTRICOSTO),
    txt(Cliente, "UTENTE_CORRENTE", &Imp::UTENTE_CORRENTE),
    txt(Cliente, "DDT_STAMPA_TOT", &Imp::DDT_STAMPA_TOT),
    txt(Cliente, "NOTE_ARTICOLO", &Imp::NOTE_ARTICOLO),
    txt(Cliente, "ISBN_INLISTA", &Imp::ISBN_INLISTA),
    txt(Cliente, "RIASSEGNAMENTO", &Imp::RIASSEGNAMENTO),
    num(Cliente, "CODICEDITTA", &Imp::CODICEDITTA),
    txt(Cliente, "STAMPANTE_ETICHETTE", &Imp::STAMPANTE_ETICHETTE),
    num(Cliente, "TIPO_DATABASE", &Imp::TIPO_DATABASE),
    num(Cliente, "STATO_VISUALIZZA_QUERY", &Imp::STATO_VISUALIZZA_QUERY),
    num(Cliente, "COD_IVA_SPEDIZIONE", &Imp::COD_IVA_SPEDIZIONE),
    num(Cliente, "COD_IVA_INCASSO", &Imp::COD_IVA_INCASSO),
    txt(Cliente, "ORDINI_DITTA", &Imp::ORDINI_DITTA),
    txt(Cliente, "MAIL_SISTEMA", &Imp::MAIL_SISTEMA, SoloLettura),
    txt(Cliente, "FLAG_ARROTONDAMENTO", &Imp::FLAG_ARROTONDAMENTO, PrimoCarattere),
    txt(Cliente, "STAMPANTE_PDF", &Imp::STAMPANTE_PDF),
    txt(Cliente, "STAMPANTE_PREDEFINITA", &Imp::STAMPANTE_PREDEFINITA),
    num(Cliente, "CODAGENTE_PREDEFINITO", &Imp::CODAGENTE_PREDEFINITO, ZeroSeVuoto),

    txt(Documenti, "DOCUMENTO_001", &Imp::DOCUMENTO_001),

    txt(Trevandola, "File_Splash_01", &Imp::File_Splash_01),
    txt(Trevandola, "File_WAV_Intro", &Imp::File_WAV_Intro, LettaEScritta, "File_WAV_INTRO"),
    txt(Trevandola, "LINK_FOTO", &Imp::LINK_FOTO),
    num(Trevandola, "COD_IVA_DEFAULT", &Imp::COD_IVA_DEFAULT),
    txt(Trevandola, "PRG_VESPRA", &Imp::PRG_VESPRA),
};

} // namespace

bool LEGGI_IMPOSTAZIONI(QStringList &nonValidi)
{
    ZUP_Setting &s = IMPOSTAZIONI;
    nonValidi.clear();

    QVariant v;
    LEGGI_REGISTRO(RegKeys::Odbc, QStringLiteral("*DATABASE"), REG_TESTO, v);
    Parametri_DB.DATABASE = v.toString();
    LEGGI_REGISTRO(RegKeys::Odbc, QStringLiteral("*PWD"), REG_TESTO, v);
    Parametri_DB.PWD = v.toString();
    LEGGI_REGISTRO(RegKeys::Odbc, QStringLiteral("*UID"), REG_TESTO, v);
    Parametri_DB.UID = v.toString();
    LEGGI_REGISTRO(RegKeys::Odbc, QStringLiteral("*SERVER"), REG_TESTO, v);
    Parametri_DB.SERVER = v.toString();
    LEGGI_REGISTRO(RegKeys::Odbc, QStringLiteral("*PORT"), REG_TESTO, v);
    Parametri_DB.PORT = v.toString();

    for (const Voce &voce : kVoci) {
        const LettoreChiave chiave(percorsoChiave(voce.chiave));
        const QString nome = QString::fromLatin1(voce.nome);
        if (voce.testo) {
            const QString testo = chiave.testo(nome);
            s.*voce.testo = voce.modo & PrimoCarattere ? testo.left(1) : testo;
        } else if (voce.modo & ZeroSeVuoto && chiave.testo(nome).trimmed().isEmpty()) {
            s.*voce.intero = 0;
        } else {
            chiave.intero(nome, s.*voce.intero, nonValidi);
        }
    }
    // The school archive is the main archive, when one is set.
    if (!s.DB_Scolastico.isEmpty())
        s.DB_Principale = s.DB_Scolastico;

    // A working year never set (a new installation) is the current one: year 0 gives no date to
    // number documents or protocols by.
    if (s.ANNO_CORRENTE <= 0)
        s.ANNO_CORRENTE = QDate::currentDate().year();
    // No currency ever chosen (a new installation): euro with two decimals. Without one the
    // amount mask stays empty and amounts are rounded and shown to the whole euro.
    if (s.VALUTA_ARTICOLO.trimmed().isEmpty()) {
        s.VALUTA_ARTICOLO = QStringLiteral("1");
        if (s.CIFRE_DECIMALI <= 0)
            s.CIFRE_DECIMALI = 2;
    }
    // An installation code new on this machine has no decimals of its own yet: the euro's two.
    if (s.VALUTA_ARTICOLO.trimmed() == QLatin1String("1") && s.CIFRE_DECIMALI <= 0 &&
        LettoreChiave(percorsoChiave(Chiave::Cliente))
            .testo(QStringLiteral("CIFRE_DECIMALI"))
            .trimmed()
            .isEmpty())
        s.CIFRE_DECIMALI = 2;

    const bool ok = nonValidi.isEmpty();
    if (!ok)
        SALVA_IMPOSTAZIONI();

    const QString cliente = RegKeys::Cliente;
    if (LEGGI_REGISTRO(cliente, QStringLiteral("FFTP_HOSTNAME"), REG_TESTO, v))
        Parametri_Ftp.FFTP_HOSTNAME = v.toString();
    Parametri_Ftp.FFTP_PORT = LEGGI_REGISTRO(cliente, QStringLiteral("FFTP_PORT"), REG_TESTO, v)
                                  ? v.toString()
                                  : QStringLiteral("21");
    Parametri_Ftp.FFTP_USER =
        LEGGI_REGISTRO(cliente, QStringLiteral("FFTP_USER"), REG_TESTO, v) ? v.toString() : QString();
    Parametri_Ftp.FFTP_PASSWORD =
        LEGGI_REGISTRO(cliente, QStringLiteral("FFTP_PASSWORD"), REG_TESTO, v) ? v.toString() : QString();
    return ok;
}

void SALVA_IMPOSTAZIONI()
{
    const ZUP_Setting &s = IMPOSTAZIONI;
    Registry &reg = Registry::currentUser();
    for (const Voce &voce : kVoci) {
        if (voce.modo & SoloLettura)
            continue;
        const QString valore = voce.testo ? s.*voce.testo : QString::number(s.*voce.intero);
        reg.writeString(percorsoChiave(voce.chiave),
                        QString::fromLatin1(voce.nomeScritto ? voce.nomeScritto : voce.nome), valore);
    }
    reg.sync();
}
