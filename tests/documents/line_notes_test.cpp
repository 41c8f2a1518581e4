// Line notes: the rich-text reader and writer (round trip of every attribute the note window
// offers, legacy notes joined without line ends, hostile input) and the note files of an editor's
// rows on a real archive (opened, moved by a deleted row, stored at the save, a second editor).

#include "core/data/bound_sql.h"
#include "documents/editor/document_editor.h"
#include "documents/editor/line_notes.h"
#include "platform/files/safe_files.h"
#include "platform/rtf/rtf.h"
#include "support/money_archive.h"
#include "support/planted_link.h"

#include "support/test_main.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <functional>
#include <unistd.h>

namespace
{

using namespace soldi;
using namespace documenti;
namespace R = rtf;

R::Tratto tratto(const QString &t, const QString &font, int punti, bool b = false, bool i = false,
                 bool u = false)
{
    return R::Tratto{t, font, punti, b, i, u};
}

R::Nota notaRicca()
{
    R::Nota n;
    R::Paragrafo p1;
    p1.tratti = {tratto(s("Consegna "), s("Arial"), 10), tratto(s("urgente"), s("Arial"), 14, true),
                 tratto(s(" entro venerdì"), s("Times New Roman"), 12, false, true),
                 tratto(s(" {fragile} \\ 50% €"), s("Times New Roman"), 12, false, false, true)};
    R::Paragrafo p2;
    p2.allineamento = R::Allineamento::Centro;
    p2.tratti = {tratto(s("Titolo centrato"), s("Arial"), 18, true, true, true)};
    R::Paragrafo p3;
    p3.elenco = true;
    p3.rientroPrima = -360;
    p3.rientroSinistro = 720;
    p3.rientroDestro = 240;
    p3.tratti = {tratto(s("primo punto\tcon tab"), s("Arial"), 10)};
    R::Paragrafo vuoto;
    R::Paragrafo p4;
    p4.allineamento = R::Allineamento::Destra;
    p4.tratti = {tratto(s("firma 😀 Ω"), s("Arial"), 10)};
    n.paragrafi = {p1, p2, p3, vuoto, p4};
    return n;
}

TEST(NoteRtf, OgniAttributoSopravviveAScritturaERilettura)
{
    const R::Nota n = notaRicca();
    const QString rtf = R::scrivi(n);
    // 7-bit text: safe in any code page and in a memo column.
    for (const QChar c : rtf)
        ASSERT_LT(c.unicode(), 128) << rtf.toStdString();
    const R::Lettura l = R::leggi(rtf);
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.nota, n) << rtf.toStdString();
}

TEST(NoteRtf, NotaStoricaConRigheUniteLeggeOgniParola)
{
    // As the old rich-edit control wrote it, its lines then joined without separators.
    const QStringList righe{
        s("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1040{\\fonttbl{\\f0\\fnil\\fcharset0 MS Sans Serif;}"
          "{\\f1\\fnil\\fcharset0 Arial;}}"),
        s("\\viewkind4\\uc1\\pard\\f0\\fs16 Ritirare presso"),
        s("\\par"),
        s("2024 copie del magazzino"),
        s("\\par\\b sede"),
        s("\\b0\\par"),
        s("centrale\\'e0 entro luned\\'ec"),
        s("\\par pagamento\\par"),
        s("}")};
    for (const QString &separatore : {s(""), s("\r\n")}) {
        const R::Lettura l = R::leggi(righe.join(separatore));
        ASSERT_TRUE(l.ok);
        const QString t = l.nota.testo();
        for (const QString &parola : {s("Ritirare"), s("presso"), s("2024"), s("copie"), s("magazzino"),
                                      s("sede"), s("centraleà"), s("lunedì"), s("pagamento")})
            EXPECT_TRUE(t.contains(parola)) << parola.toStdString() << " in " << t.toStdString();
        EXPECT_FALSE(t.contains(s("fcharset")));
        EXPECT_FALSE(t.contains(s("Arial")));
    }
    // Plain text (an old memo typed without formatting) is read line by line.
    const R::Lettura piano = R::leggi(s("prima riga\r\nseconda riga\r\n"));
    ASSERT_EQ(piano.nota.paragrafi.size(), 2);
    EXPECT_EQ(piano.nota.paragrafi.at(1).testo(), s("seconda riga"));
}

TEST(NoteRtf, InputOstileNonBloccaNeMostraOggetti)
{
    struct Caso {
        const char *nome;
        QString rtf;
        QString atteso; // text of the note
        bool ok = true;
    };
    const QString profondo = s("{\\rtf1 a") + QString(10000, QLatin1Char('{')) + s("nascosto") +
                             QString(10000, QLatin1Char('}')) + s(" b}");
    QString grande = s("{\\rtf1 ");
    grande += QString(20 * 1024 * 1024, QLatin1Char('x'));
    grande += QLatin1Char('}');
    QString sporco = s("{\\rtf1 ");
    for (int i = 0; i < 200000; ++i)
        sporco += s("\\'zz\\u\\uc99999\\fs-99999999999999 {\\*\\x");
    const QList<Caso> casi{
        {"oggetto incorporato",
         s("{\\rtf1 prima{\\object\\objemb{\\*\\objclass Package}{\\*\\objdata 0102ff}{\\result segreto}} "
           "dopo}"),
         s("prima dopo")},
        {"immagine e campo con collegamento",
         s("{\\rtf1 a{\\pict\\pngblip 89504e47}b{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt "
           "link}}c}"),
         s("abc")},
        {"destinazione opzionale sconosciuta", s("{\\rtf1 x{\\*\\generator Evil 1.0;}y}"), s("xy")},
        {"annidamento di 10.000 gruppi", profondo, s("a b")},
        {"gruppi non chiusi", s("{\\rtf1 testo{\\b grassetto"), s("testograssetto")},
        {"parentesi chiuse in eccesso", s("{\\rtf1 uno}}}} due"), s("uno")},
        {"escape troncati", s("{\\rtf1 fine\\'4"), s("fine")},
        {"unicode senza numero e salto enorme", s("{\\rtf1\\uc9999999 a\\u8364?b}"), s("a€")},
        {"nota di 20 MB", grande, QString(), false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        QElapsedTimer t;
        t.start();
        const R::Lettura l = R::leggi(c.rtf);
        EXPECT_EQ(l.ok, c.ok);
        if (c.ok)
            EXPECT_EQ(l.nota.testo(), c.atteso);
        else
            EXPECT_TRUE(l.errore.contains(s("troppo grande")));
    }
    // A long run of malformed controls is read through.
    const R::Lettura l = R::leggi(sporco.left(R::kDimensioneMassima - 1));
    EXPECT_TRUE(l.ok);
}

// A note's every field, one run a line, for failure messages.
QString descrivi(const R::Nota &n)
{
    QStringList r;
    for (const R::Paragrafo &p : n.paragrafi) {
        r << s("P %1 %2 %3 %4 %5")
                 .arg(int(p.allineamento))
                 .arg(p.elenco)
                 .arg(p.rientroPrima)
                 .arg(p.rientroSinistro)
                 .arg(p.rientroDestro);
        for (const R::Tratto &t : p.tratti) {
            QStringList codici;
            for (const QChar c : t.testo)
                codici << QString::number(c.unicode(), 16);
            r << s("  T [%1] %2 %3%4%5%6 %7")
                     .arg(t.font)
                     .arg(t.punti)
                     .arg(t.grassetto)
                     .arg(t.corsivo)
                     .arg(t.sottolineato)
                     .arg(0)
                     .arg(codici.join(QLatin1Char(' ')));
        }
    }
    return r.join(QLatin1Char('\n'));
}

// Stored notes mutated at random (characters and control words cut, doubled or put in): whatever
// a mutated note reads as is saved and read back the same.
TEST(NoteRtf, NoteMutateTornanoUgualiDopoIlSalvataggio)
{
    QRandomGenerator g(20260915);
    const QString base = R::scrivi(notaRicca());
    const QStringList pezzi{s("{"),       s("}"),         s("\\"),         s("\\par "),
                            s("\\line "), s("\\tab "),    s("\\'e0"),      s("\\'8"),
                            s("\\u-3?"),  s("\\u55357?"), s("\\u56832?"),  s("\\uc0 "),
                            s("\\uc3 "),  s("\\f9 "),     s("\\fs99999 "), s("\\fi-99999999 "),
                            s("\\b0 "),   s("\\plain "),  s("\\pard "),    s("{\\*\\x "),
                            s("\\qc "),   s("\\pntext "), s("\\'00"),      s("\\u0?"),
                            s("\\u13?"),  s("\\'0d"),     s(";"),          s("à"),
                            s("😀"),       s("\r\n"),      s("\\"),         s(" ")};
    int diverse = 0;
    for (int caso = 0; caso < 300; ++caso) {
        QString rtf = base;
        for (int m = 0, nm = int(g.bounded(1, 8)); m < nm; ++m) {
            const int i = int(g.bounded(rtf.size()));
            switch (g.bounded(3)) {
            case 0:
                rtf.remove(i, int(g.bounded(1, 12)));
                break;
            case 1:
                rtf.insert(i, pezzi.at(int(g.bounded(pezzi.size()))));
                break;
            default:
                rtf.insert(i, rtf.mid(int(g.bounded(rtf.size())), int(g.bounded(1, 20))));
            }
        }
        const R::Lettura letta = R::leggi(rtf);
        ASSERT_TRUE(letta.ok);
        const QString salvata = R::scrivi(letta.nota);
        const R::Lettura riletta = R::leggi(salvata);
        EXPECT_TRUE(riletta.ok);
        if (riletta.nota != letta.nota && ++diverse <= 5)
            ADD_FAILURE() << "case " << caso << ":\n"
                          << rtf.toStdString() << "\nsaved:\n"
                          << salvata.toStdString() << "\nread:\n"
                          << descrivi(letta.nota).toStdString() << "\nread back:\n"
                          << descrivi(riletta.nota).toStdString();
    }
    EXPECT_EQ(diverse, 0);
}

TEST(NoteRtf, NotaOltreIlLimiteRifiutataAlSalvataggio)
{
    // A note near the limit: its writing is refused rather than stored unreadable.
    R::Nota grande;
    grande.paragrafi = {R::Paragrafo{}};
    grande.paragrafi[0].tratti = {
        tratto(QString(R::kDimensioneMassima / 4, QChar(0x20AC)), R::kFontPredefinito, 0)};
    const R::Scrittura w = R::scriviControllata(grande);
    EXPECT_FALSE(w.ok);
    EXPECT_EQ(w.errore, s("La nota è troppo grande (%1 KB, al massimo 4096 KB): non viene salvata.")
                            .arg((R::scrivi(grande).size() + 1023) / 1024));
    grande.paragrafi[0].tratti[0].testo.truncate(R::kDimensioneMassima / 5);
    const R::Scrittura giusta = R::scriviControllata(grande);
    ASSERT_TRUE(giusta.ok) << giusta.errore.toStdString();
    EXPECT_EQ(R::leggi(giusta.rtf).nota, grande);
    // Just over the reader's limit: the size is never shown as the limit itself.
    EXPECT_EQ(R::leggi(QString(R::kDimensioneMassima + 1, QLatin1Char('x'))).errore,
              s("La nota è troppo grande (4097 KB, al massimo 4096 KB): non viene aperta."));
}

// --- note files of the editor's rows -------------------------------------------------------------

class NoteFile : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        IMPOSTAZIONI.ANNO_CORRENTE = QDate::currentDate().year();
        IMPOSTAZIONI.VALUTA_ARTICOLO = s("1");
        IMPOSTAZIONI.UTENTE_CORRENTE = s("ANNA");
        esegui(s("UPDATE TB_ANAGRAFICA SET CONDIZ_PAGA = 0, LISTINO_DEFAULT = 2, PERC_RIVALSA = 0"));
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, COD_IVA, PREZZO, PREZZO_ACQ, "
                 "COD_LISTINO, IVAINCLUSA, IVAINCLUSAA, PEZZO, COD_VALUTA, QTA) "
                 "VALUES (7, 'Libro', 'L1', 4, 20, 14, 0, 0, 0, 'Pz.', 1, 0)"));
    }
    std::unique_ptr<EditorDocumento> nuovoConRighe(int righe)
    {
        auto e = std::make_unique<EditorDocumento>(d(), 1);
        e->impostaTipo(1);
        EXPECT_TRUE(e->APRI_DOCUMENTO(0));
        for (int i = 0; i < righe; ++i) {
            e->impostaRigaCorrente({.DESCRIZIONE = s("riga %1").arg(i + 1)});
            EXPECT_TRUE(e->AGGIUNGI_RIGA(7, 3));
        }
        e->modificaTestata([&](auto &t) { t.MOVIM_NUM = s("9"); });
        return e;
    }
    static QString nota(const QString &t)
    {
        R::Nota n;
        R::Paragrafo p;
        p.tratti = {R::Tratto{t, s("Arial"), 10, true}};
        n.paragrafi = {p};
        return R::scrivi(n);
    }
    static QString testoFile(const NoteRighe &note, int riga)
    {
        return R::leggi(note.leggi(riga)).nota.testo();
    }
    QMap<int, QString> noteSalvate(int documento)
    {
        QMap<int, QString> m;
        bound::Rows r(d(), s("SELECT ORDINE_2, TESTO FROM TB_MOVIMENTO_NOTA WHERE COD_DOCUMENTO = ?"),
                      {documento});
        while (r.next())
            m[r.integer(0)] = R::leggi(r.text(1)).nota.testo();
        return m;
    }
};

TEST_P(NoteFile, LeNoteSeguonoLeRigheDallaAperturaAlSalvataggio)
{
    auto e = nuovoConRighe(4);
    const NoteRighe &note = e->note();
    EXPECT_TRUE(note.nomeFile(7).endsWith(s("/TXT_ANNA0007.RTF"))) << note.nomeFile(7).toStdString();
    note.scrivi(2, nota(s("nota due")));
    note.scrivi(3, nota(s("nota tre")));
    note.scrivi(4, nota(s("nota quattro")));
    ASSERT_TRUE(e->salva(false).salvato);
    const int doc = e->codice();
    EXPECT_EQ(noteSalvate(doc),
              (QMap<int, QString>{{2, s("nota due")}, {3, s("nota tre")}, {4, s("nota quattro")}}));
    EXPECT_FALSE(note.esiste(2)) << "the files go after the commit";

    // Reopened: the stored notes back at their rows, line ends kept.
    auto r = std::make_unique<EditorDocumento>(d(), 1);
    r->impostaEsistente(true);
    ASSERT_TRUE(r->APRI_DOCUMENTO(doc));
    ASSERT_TRUE(r->CARICA_RIGHE_DOCUMENTO(doc));
    EXPECT_FALSE(r->note().esiste(1));
    EXPECT_EQ(testoFile(r->note(), 3), s("nota tre"));
    QStringList memo;
    ASSERT_TRUE(r->note().LEGGI_NOTA_RIGA_FILE(3, memo));
    EXPECT_GT(memo.size(), 1) << "the stored text keeps its lines";

    // Row 2 deleted: its note goes, the following ones move up, nothing is left at row 4.
    ASSERT_TRUE(r->eliminaRiga(1));
    EXPECT_EQ(testoFile(r->note(), 2), s("nota tre"));
    EXPECT_EQ(testoFile(r->note(), 3), s("nota quattro"));
    EXPECT_FALSE(r->note().esiste(4));
    ASSERT_TRUE(r->salva(false).salvato);
    // Stored at the lines they belong to; none at the deleted line.
    EXPECT_EQ(noteSalvate(doc), (QMap<int, QString>{{3, s("nota tre")}, {4, s("nota quattro")}}));
}

TEST_P(NoteFile, NoteDiUnArrestoESecondoEditore)
{
    // A crash left notes of this user: a new document without a work file does not take them.
    NoteRighe orfane(s("0000"));
    orfane.scrivi(1, nota(s("vecchia")));
    auto e = nuovoConRighe(1);
    EXPECT_FALSE(e->note().esiste(1));

    // A second editor of the same user keeps its own files.
    auto f = nuovoConRighe(1);
    EXPECT_NE(f->note().nomeFile(1), e->note().nomeFile(1));
    e->note().scrivi(1, nota(s("del primo")));
    f->note().scrivi(1, nota(s("del secondo")));
    EXPECT_EQ(testoFile(e->note(), 1), s("del primo"));
    ASSERT_TRUE(f->salva(false).salvato);
    EXPECT_EQ(noteSalvate(f->codice()).value(1), s("del secondo"));
    EXPECT_EQ(testoFile(e->note(), 1), s("del primo"));

    // Closing without saving drops the editor's notes.
    e->annulla();
    EXPECT_FALSE(e->note().esiste(1));
}

// The log folder shared by a group: a note file another member leaves as a link (symbolic or
// hard) to a file of the user's is not read. The row is saved without it, the user told once;
// in a folder of the user's own a link to a note is read.
TEST_P(NoteFile, UnaNotaPiantataComeCollegamentoNonEntraNellArchivio)
{
    const QString privata = archivio->tempDir() + s("/privata");
    const QString condivisa = archivio->tempDir() + s("/condivisa");
    linkpiantato::Bersagli bersagli(privata);
    linkpiantato::condividi(condivisa);
    IMPOSTAZIONI.SENTIERO_LOG = condivisa + QLatin1Char('/');
    const QByteArray file = QFile::encodeName(NoteRighe(s("0000")).nomeFile(1));
    const QByteArray segreto = QFile::encodeName(bersagli.segreto);
    const struct {
        const char *caso;
        std::function<int()> pianta;
    } casi[] = {
        {"simbolico", [&] { return ::symlink(segreto.constData(), file.constData()); }},
        {"fisico", [&] { return ::link(segreto.constData(), file.constData()); }},
    };
    for (const auto &c : casi) {
        auto e = nuovoConRighe(2);
        ASSERT_EQ(e->note().nomeFile(1), QFile::decodeName(file));
        e->note().scrivi(2, nota(s("nota due")));
        ASSERT_EQ(c.pianta(), 0) << c.caso;
        messaggi->messages.clear();
        ASSERT_TRUE(e->salva(false).salvato) << c.caso;
        EXPECT_EQ(noteSalvate(e->codice()), (QMap<int, QString>{{2, s("nota due")}})) << c.caso;
        const QStringList detti = messaggi->messages.filter(s("non viene letta"));
        ASSERT_EQ(detti.size(), 1) << c.caso << messaggi->messages.join(s("|")).toStdString();
        EXPECT_TRUE(detti.first().contains(QFile::decodeName(file))) << c.caso;
        bersagli.intatti(c.caso);
        ::unlink(file.constData());
    }

    // The user's own folder: a link to a note is read as the note.
    IMPOSTAZIONI.SENTIERO_LOG = archivio->tempDir() + QLatin1Char('/');
    const QString vera = privata + s("/nota.rtf");
    {
        QFile f(vera);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(nota(s("nota collegata")).toLatin1());
    }
    auto e = nuovoConRighe(1);
    ASSERT_EQ(
        ::symlink(QFile::encodeName(vera).constData(), QFile::encodeName(e->note().nomeFile(1)).constData()),
        0);
    ASSERT_TRUE(e->salva(false).salvato);
    EXPECT_EQ(noteSalvate(e->codice()), (QMap<int, QString>{{1, s("nota collegata")}}));
}

// A row deleted in the editor while another member plants a link in the shared log folder at the
// name the second of three notes moves to: every row is saved with its own note, none with
// another row's, and the link's target is untouched.
TEST_P(NoteFile, UnaRigaEliminataConUnCollegamentoPiantatoSalvaOgniNotaAllaSuaRiga)
{
    if (GetParam() != db::Backend::SQLite)
        GTEST_SKIP() << "file logic, one backend";
    const QString privata = archivio->tempDir() + s("/privata");
    const QString condivisa = archivio->tempDir() + s("/condivisa");
    linkpiantato::Bersagli bersagli(privata);
    linkpiantato::condividi(condivisa);
    IMPOSTAZIONI.SENTIERO_LOG = condivisa + QLatin1Char('/');
    for (const bool pendente : {false, true}) {
        auto e = nuovoConRighe(4);
        const QStringList testi{s("uno"), s("due"), s("tre"), s("quattro")};
        for (int r = 1; r <= 4; ++r)
            e->note().scrivi(r, nota(testi.at(r - 1)));
        int mosse = 0;
        files::setMoveHook([&](const QString &, const QString &verso) {
            if (++mosse == 2)
                linkpiantato::collega(verso, pendente ? bersagli.mancante : bersagli.segreto);
        });
        messaggi->messages.clear();
        ASSERT_TRUE(e->eliminaRiga(0));
        files::setMoveHook({});
        ASSERT_TRUE(e->salva(false).salvato);
        EXPECT_EQ(noteSalvate(e->codice()),
                  (QMap<int, QString>{{1, s("due")}, {2, s("tre")}, {3, s("quattro")}}))
            << pendente;
        EXPECT_EQ(messaggi->messages.filter(s("non si può spostare")).size(), 1)
            << messaggi->messages.join(s("|")).toStdString();
        bersagli.intatti(pendente ? "pendente" : "simbolico");
        e->note().cancellaTutte();
        ::unlink(QFile::encodeName(e->note().nomeFile(2)).constData());
    }
}

// A row deleted while the first note's move is refused and a folder stands at a later row's note
// name: the user reads which rows keep their notes and which are saved without one.
TEST_P(NoteFile, UnaCartellaAlNomeDiUnaNotaDettaNelMessaggio)
{
    if (GetParam() != db::Backend::SQLite)
        GTEST_SKIP() << "file logic, one backend";
    auto e = nuovoConRighe(4);
    const QStringList testi{s("uno"), s("due"), s("tre"), s("quattro")};
    for (int r = 1; r <= 4; ++r)
        e->note().scrivi(r, nota(testi.at(r - 1)));
    const QString cartella = e->note().nomeFile(3);
    ASSERT_TRUE(QFile::remove(cartella));
    ASSERT_TRUE(QDir().mkdir(cartella));
    const QString piantato = e->note().nomeFile(1);
    files::setMoveHook([&](const QString &, const QString &verso) {
        QFile f(verso);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("altro");
    });
    messaggi->messages.clear();
    ASSERT_TRUE(e->eliminaRiga(0));
    files::setMoveHook({});
    const QStringList spostare = messaggi->messages.filter(s("non si può spostare"));
    ASSERT_EQ(spostare.size(), 1) << messaggi->messages.join(s("|")).toStdString();
    EXPECT_TRUE(
        spostare.first().endsWith(s("le note delle righe dalla 1 in poi restano con le loro righe fino "
                                    "al salvataggio, tranne quelle delle righe 2, che restano senza nota.")))
        << spostare.first().toStdString();
    EXPECT_EQ(
        messaggi->messages
            .filter(
                s("La nota della riga 2 non si può leggere: al suo nome %1 c'è una cartella").arg(cartella))
            .size(),
        1)
        << messaggi->messages.join(s("|")).toStdString();
    ASSERT_TRUE(e->salva(false).salvato);
    EXPECT_EQ(noteSalvate(e->codice()), (QMap<int, QString>{{1, s("due")}, {3, s("quattro")}}));
    e->note().cancellaTutte();
    QDir().rmdir(cartella);
    QFile::remove(piantato);
}

INSTANTIATE_TEST_SUITE_P(Backend, NoteFile, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
