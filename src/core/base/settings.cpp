#include "core/base/settings.h"

#include "core/base/log.h"
#include "platform/registry/registry.h"

ZUP_Setting IMPOSTAZIONI;
ZUP_ParametriDB Parametri_DB;
ZUP_ParametriFtp Parametri_Ftp;

namespace {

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

    // A text that is empty or not a number keeps the default and marks the load as failed.
    void intero(const QString &nome, int &campo, bool &ok) const
    {
        bool conv = false;
        const int v = testo(nome).trimmed().toInt(&conv);
        if (conv) {
            campo = v;
        } else {
            ok = false;
            scriviLog(QStringLiteral("[U_IMPOSTAZIONI] Valore non valido per ") + nome);
        }
    }

private:
    static void scriviLog(const QString &msg) { SCRIVI_LOG(msg, QStringLiteral(".log")); }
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

bool CARICA_IMPOSTAZIONI()
{
    ZUP_Setting &s = IMPOSTAZIONI;
    bool ok = true;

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

    const LettoreChiave archivi(RegKeys::Archivi);
    s.Sentiero_Dati = archivi.testo(QStringLiteral("Sentiero_Dati"));

    const LettoreChiave gen(RegKeys::Generale);
    s.PREZZO_IVA = gen.testo(QStringLiteral("PREZZO_IVA"));
    s.PREZZOA_IVA = gen.testo(QStringLiteral("PREZZOA_IVA"));
    s.VALUTA_ARTICOLO = gen.testo(QStringLiteral("VALUTA_ARTICOLO"));
    s.IP_SERVER = gen.testo(QStringLiteral("IP_SERVER"));
    s.IVA_SPEDIZIONE = gen.testo(QStringLiteral("IVA_SPEDIZIONE"));
    s.MULTIDITTA = gen.testo(QStringLiteral("MULTIDITTA"));
    gen.intero(QStringLiteral("ZUPCOD"), s.ZUPCOD, ok);
    s.FATT_STAMPA_IM = gen.testo(QStringLiteral("FATT_STAMPA_IM"));
    s.DDT_STAMPA_IM = gen.testo(QStringLiteral("DDT_STAMPA_IM"));
    s.NCOPIE_1 = gen.testo(QStringLiteral("NCOPIE_1"));
    s.NCOPIE_3 = gen.testo(QStringLiteral("NCOPIE_3"));

    const LettoreChiave cli(CHIAVE_INSTALLAZIONE());
    s.DIR_TRASFERIMENTO = cli.testo(QStringLiteral("DIR_TRASFERIMENTO"));
    s.DB_Principale = cli.testo(QStringLiteral("DB_Principale"));
    s.DB_PrimaNota = cli.testo(QStringLiteral("DB_PrimaNota"));
    s.DB_Comuni = cli.testo(QStringLiteral("DB_Comuni"));
    s.DB_Banche = cli.testo(QStringLiteral("DB_Banche"));
    s.DB_Secondario = cli.testo(QStringLiteral("DB_Secondario"));
    s.DB_Scolastico = cli.testo(QStringLiteral("DB_Scolastico"));
    s.SENTIERO_LOG = cli.testo(QStringLiteral("SENTIERO_LOG"));
    s.DIR_DOCUMENTI = cli.testo(QStringLiteral("DIR_DOCUMENTI"));
    s.PA_DOCUMENTI = cli.testo(QStringLiteral("PA_DOCUMENTI"));
    s.PA_DOCUMENTI_IN = cli.testo(QStringLiteral("PA_DOCUMENTI_IN"));
    s.ARCHIVIAFE_IN = cli.testo(QStringLiteral("ARCHIVIAFE_IN"));
    s.ARCHIVIAFE_OUT = cli.testo(QStringLiteral("ARCHIVIAFE_OUT"));
    s.PATH_MISURATORE_FISCALE = cli.testo(QStringLiteral("PATH_MISURATORE_FISCALE"));
    cli.intero(QStringLiteral("ANNO_CORRENTE"), s.ANNO_CORRENTE, ok);
    s.MAGAZZINO_DAL = cli.testo(QStringLiteral("MAGAZZINO_DAL"));
    s.MAGAZZINO_AL = cli.testo(QStringLiteral("MAGAZZINO_AL"));
    cli.intero(QStringLiteral("CIFRE_DECIMALI"), s.CIFRE_DECIMALI, ok);
    s.ULTIMO_PREZZO = cli.testo(QStringLiteral("ULTIMO_PREZZO"));
    s.DATA_ULTIMO_INVENTARIO = cli.testo(QStringLiteral("DATA_ULTIMO_INVENTARIO"));
    s.APREZZO_ACQ = cli.testo(QStringLiteral("APREZZO_ACQ"));
    s.VINCOLO_ASSOCIA = cli.testo(QStringLiteral("VINCOLO_ASSOCIA"));
    s.SCUO_BARCODE = cli.testo(QStringLiteral("SCUO_BARCODE"));
    s.SCUO_CLIENTI = cli.testo(QStringLiteral("SCUO_CLIENTI"));
    s.PERC_RIVALSA = cli.testo(QStringLiteral("PERC_RIVALSA"));
    s.FATT_DEFISCA = cli.testo(QStringLiteral("FATT_DEFISCA"));
    s.CENTRICOSTO = cli.testo(QStringLiteral("CENTRICOSTO"));
    s.UTENTE_CORRENTE = cli.testo(QStringLiteral("UTENTE_CORRENTE"));
    s.DDT_STAMPA_TOT = cli.testo(QStringLiteral("DDT_STAMPA_TOT"));
    s.NOTE_ARTICOLO = cli.testo(QStringLiteral("NOTE_ARTICOLO"));
    s.ISBN_INLISTA = cli.testo(QStringLiteral("ISBN_INLISTA"));
    s.RIASSEGNAMENTO = cli.testo(QStringLiteral("RIASSEGNAMENTO"));
    cli.intero(QStringLiteral("CODICEDITTA"), s.CODICEDITTA, ok);
    s.STAMPANTE_ETICHETTE = cli.testo(QStringLiteral("STAMPANTE_ETICHETTE"));
    cli.intero(QStringLiteral("TIPO_DATABASE"), s.TIPO_DATABASE, ok);
    cli.intero(QStringLiteral("STATO_VISUALIZZA_QUERY"), s.STATO_VISUALIZZA_QUERY, ok);
    cli.intero(QStringLiteral("COD_IVA_SPEDIZIONE"), s.COD_IVA_SPEDIZIONE, ok);
    cli.intero(QStringLiteral("COD_IVA_INCASSO"), s.COD_IVA_INCASSO, ok);
    s.ORDINI_DITTA = cli.testo(QStringLiteral("ORDINI_DITTA"));
    s.MAIL_SISTEMA = cli.testo(QStringLiteral("MAIL_SISTEMA"));
    s.FLAG_ARROTONDAMENTO = cli.testo(QStringLiteral("FLAG_ARROTONDAMENTO")).left(1);
    s.STAMPANTE_PDF = cli.testo(QStringLiteral("STAMPANTE_PDF"));
    s.STAMPANTE_PREDEFINITA = cli.testo(QStringLiteral("STAMPANTE_PREDEFINITA"));
    if (cli.testo(QStringLiteral("CODAGENTE_PREDEFINITO")).trimmed().isEmpty())
        s.CODAGENTE_PREDEFINITO = 0;
    else
        cli.intero(QStringLiteral("CODAGENTE_PREDEFINITO"), s.CODAGENTE_PREDEFINITO, ok);

    s.DOCUMENTO_001 = LettoreChiave(RegKeys::Documenti).testo(QStringLiteral("DOCUMENTO_001"));

    const LettoreChiave tre(RegKeys::Trevandola);
    // The school archive is the main archive, when one is set.
    if (!s.DB_Scolastico.isEmpty())
        s.DB_Principale = s.DB_Scolastico;
    s.File_Splash_01 = tre.testo(QStringLiteral("File_Splash_01"));
    s.File_WAV_Intro = tre.testo(QStringLiteral("File_WAV_Intro"));
    s.LINK_FOTO = tre.testo(QStringLiteral("LINK_FOTO"));
    tre.intero(QStringLiteral("COD_IVA_DEFAULT"), s.COD_IVA_DEFAULT, ok);
    s.PRG_VESPRA = tre.testo(QStringLiteral("PRG_VESPRA"));

    if (!ok)
        SALVA_IMPOSTAZIONI();

    const QString cliente = RegKeys::Cliente;
    if (LEGGI_REGISTRO(cliente, QStringLiteral("FFTP_HOSTNAME"), REG_TESTO, v))
        Parametri_Ftp.FFTP_HOSTNAME = v.toString();
    Parametri_Ftp.FFTP_PORT =
        LEGGI_REGISTRO(cliente, QStringLiteral("FFTP_PORT"), REG_TESTO, v) ? v.toString() : QStringLiteral("21");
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
    auto w = [&reg](const QString &key, const char *name, const QString &value) {
        reg.writeString(key, QString::fromLatin1(name), value);
    };
    auto n = [](int v) { return QString::number(v); };

    w(RegKeys::Archivi, "Sentiero_Dati", s.Sentiero_Dati);

    const QString g = RegKeys::Generale;
    w(g, "NCOPIE_1", s.NCOPIE_1);
    w(g, "NCOPIE_3", s.NCOPIE_3);
    w(g, "PREZZO_IVA", s.PREZZO_IVA);
    w(g, "PREZZOA_IVA", s.PREZZOA_IVA);
    w(g, "VALUTA_ARTICOLO", s.VALUTA_ARTICOLO);
    w(g, "IP_SERVER", s.IP_SERVER);
    w(g, "IVA_SPEDIZIONE", s.IVA_SPEDIZIONE);
    w(g, "MULTIDITTA", s.MULTIDITTA);
    w(g, "ZUPCOD", n(s.ZUPCOD));
    w(g, "FATT_STAMPA_IM", s.FATT_STAMPA_IM);
    w(g, "DDT_STAMPA_IM", s.DDT_STAMPA_IM);

    const QString c = CHIAVE_INSTALLAZIONE();
    w(c, "COD_IVA_SPEDIZIONE", n(s.COD_IVA_SPEDIZIONE));
    w(c, "COD_IVA_INCASSO", n(s.COD_IVA_INCASSO));
    w(c, "DB_Comuni", s.DB_Comuni);
    w(c, "DB_Banche", s.DB_Banche);
    w(c, "DB_Secondario", s.DB_Secondario);
    w(c, "DIR_TRASFERIMENTO", s.DIR_TRASFERIMENTO);
    w(c, "DIR_DOCUMENTI", s.DIR_DOCUMENTI);
    w(c, "PA_DOCUMENTI", s.PA_DOCUMENTI);
    w(c, "PA_DOCUMENTI_IN", s.PA_DOCUMENTI_IN);
    w(c, "ARCHIVIAFE_IN", s.ARCHIVIAFE_IN);
    w(c, "ARCHIVIAFE_OUT", s.ARCHIVIAFE_OUT);
    w(c, "PATH_MISURATORE_FISCALE", s.PATH_MISURATORE_FISCALE);
    w(c, "SENTIERO_LOG", s.SENTIERO_LOG);
    w(c, "ANNO_CORRENTE", n(s.ANNO_CORRENTE));
    w(c, "MAGAZZINO_DAL", s.MAGAZZINO_DAL);
    w(c, "MAGAZZINO_AL", s.MAGAZZINO_AL);
    w(c, "CIFRE_DECIMALI", n(s.CIFRE_DECIMALI));
    w(c, "ULTIMO_PREZZO", s.ULTIMO_PREZZO);
    w(c, "DATA_ULTIMO_INVENTARIO", s.DATA_ULTIMO_INVENTARIO);
    w(c, "APREZZO_ACQ", s.APREZZO_ACQ);
    w(c, "VINCOLO_ASSOCIA", s.VINCOLO_ASSOCIA);
    w(c, "SCUO_BARCODE", s.SCUO_BARCODE);
    w(c, "SCUO_CLIENTI", s.SCUO_CLIENTI);
    w(c, "PERC_RIVALSA", s.PERC_RIVALSA);
    w(c, "FATT_DEFISCA", s.FATT_DEFISCA);
    w(c, "CENTRICOSTO", s.CENTRICOSTO);
    w(c, "UTENTE_CORRENTE", s.UTENTE_CORRENTE);
    w(c, "DDT_STAMPA_TOT", s.DDT_STAMPA_TOT);
    w(c, "NOTE_ARTICOLO", s.NOTE_ARTICOLO);
    w(c, "ISBN_INLISTA", s.ISBN_INLISTA);
    w(c, "RIASSEGNAMENTO", s.RIASSEGNAMENTO);
    w(c, "CODICEDITTA", n(s.CODICEDITTA));
    w(c, "STAMPANTE_ETICHETTE", s.STAMPANTE_ETICHETTE);
    w(c, "TIPO_DATABASE", n(s.TIPO_DATABASE));
    w(c, "STATO_VISUALIZZA_QUERY", n(s.STATO_VISUALIZZA_QUERY));
    w(c, "ORDINI_DITTA", s.ORDINI_DITTA);
    w(c, "FLAG_ARROTONDAMENTO", s.FLAG_ARROTONDAMENTO);
    w(c, "STAMPANTE_PDF", s.STAMPANTE_PDF);
    w(c, "STAMPANTE_PREDEFINITA", s.STAMPANTE_PREDEFINITA);
    w(c, "CODAGENTE_PREDEFINITO", n(s.CODAGENTE_PREDEFINITO));

    w(RegKeys::Documenti, "DOCUMENTO_001", s.DOCUMENTO_001);

    const QString t = RegKeys::Trevandola;
    w(t, "File_Splash_01", s.File_Splash_01);
    w(t, "File_WAV_INTRO", s.File_WAV_Intro);
    w(t, "LINK_FOTO", s.LINK_FOTO);
    w(t, "COD_IVA_DEFAULT", n(s.COD_IVA_DEFAULT));
    w(t, "PRG_VESPRA", s.PRG_VESPRA);
    reg.sync();
}
