/*
 * Parses Rich Text Format into a Nota of paragraphs and styled runs, and writes a Nota back as
 * RTF. leggi chooses between plain text, which is split into lines, and RTF. For RTF it runs
 * Lettore, a one-pass scanner that keeps a stack of Gruppo states, one per open brace. Each nested
 * group starts with its parent's state, and that state is dropped at the closing brace. Control
 * words change the top group's style or the current paragraph, and characters join the paragraph
 * as runs that merge while their style matches. scrivi builds a font table from the runs' fonts
 * and emits each paragraph after \pard, with each run after \plain; scriviControllata refuses
 * output over kDimensioneMassima.
 */
#include "platform/rtf/rtf.h"

#include "platform/codepage/cp1252.h"

#include <QHash>
#include <QStringList>

#include <QSet>
#include <algorithm>

namespace rtf
{

namespace
{

// Groups whose content is never text of the note.
const QSet<QString> &destinazioniSaltate()
{
    // parola_ consults this set only for the first control word after a '{', so "{\info ...}" is
    // skipped whole, while the same word later inside a group is simply ignored.
    static const QSet<QString> s{
        QStringLiteral("colortbl"),
        QStringLiteral("stylesheet"),
        QStringLiteral("info"),
        QStringLiteral("pict"),
        QStringLiteral("object"),
        QStringLiteral("objdata"),
        QStringLiteral("field"),
        QStringLiteral("fldinst"),
        QStringLiteral("fldrslt"),
        QStringLiteral("header"),
        QStringLiteral("headerl"),
        QStringLiteral("headerr"),
        QStringLiteral("headerf"),
        QStringLiteral("footer"),
        QStringLiteral("footerl"),
        QStringLiteral("footerr"),
        QStringLiteral("footerf"),
        QStringLiteral("footnote"),
        QStringLiteral("pntext"),
        QStringLiteral("pntxtb"),
        QStringLiteral("pntxta"),
        QStringLiteral("listtable"),
        QStringLiteral("listoverridetable"),
        QStringLiteral("shp"),
        QStringLiteral("shppict"),
        QStringLiteral("nonshppict"),
        QStringLiteral("result"),
        QStringLiteral("bkmkstart"),
        QStringLiteral("bkmkend"),
        QStringLiteral("xe"),
        QStringLiteral("tc"),
        QStringLiteral("template"),
        QStringLiteral("filetbl"),
        QStringLiteral("revtbl"),
        QStringLiteral("rsidtbl"),
        QStringLiteral("generator"),
        QStringLiteral("themedata"),
        QStringLiteral("datastore"),
        QStringLiteral("latentstyles"),
        QStringLiteral("colorschememapping"),
    };
    return s;
}

// Words that never take a number: digits glued to them in a joined legacy note are text.
const QSet<QString> &senzaParametro()
{
    // When one of these is followed by digits, controllo puts the digits back as text: "\par2024"
    // gives a paragraph break followed by the text "2024".
    static const QSet<QString> s{QStringLiteral("par"),   QStringLiteral("pard"), QStringLiteral("plain"),
                                 QStringLiteral("line"),  QStringLiteral("tab"),  QStringLiteral("ql"),
                                 QStringLiteral("qc"),    QStringLiteral("qr"),   QStringLiteral("qj"),
                                 QStringLiteral("ulnone")};
    return s;
}

struct Gruppo {
    Tratto stile;
    bool salta = false;
    bool tabellaFont = false;
    int uc = 1;
};

class Lettore
{
  public:
    explicit Lettore(const QString &t) : m_t(t) {}

    // Dispatches each character of the input. Bare CR and LF are dropped because they are not text
    // in RTF. The loop stops at the brace that closes the outermost group, so anything after it is
    // ignored.
    Nota leggi()
    {
        m_pila.reserve(kProfonditaMassima);
        const qsizetype n = m_t.size();
        while (m_i < n) {
            const QChar c = m_t.at(m_i++);
            if (c == QLatin1Char('{')) {
                apri();
            } else if (c == QLatin1Char('}')) {
                if (!chiudi())
                    break;
            } else if (c == QLatin1Char('\\')) {
                controllo();
            } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                continue;
            } else {
                carattere(c);
            }
        }
        // Every \par has already stored its own paragraph, so only a trailing paragraph that has
        // runs is added here.
        chiudiParagrafo(false);
        return m_nota;
    }

  private:
    // Held by reference: the QString given to the constructor must outlive the Lettore.
    const QString &m_t;
    qsizetype m_i = 0;
    QList<Gruppo> m_pila;
    int m_oltre = 0; // groups deeper than the limit, skipped whole
    // True from a '{' until the first control word or character; destination names and "fonttbl"
    // are recognised only while it is set.
    bool m_inizioGruppo = false;
    int m_daSaltare = 0; // fallback characters after \u
    Nota m_nota;
    Paragrafo m_par;
    // Font number to name, filled while reading \fonttbl; m_fontInTabella is the number of the
    // entry being read, and m_nomeFont gathers its name until ';'.
    QHash<int, QString> m_font;
    int m_fontDefault = 0;
    int m_fontInTabella = 0;
    QString m_nomeFont;

    // If the stack is empty (text before any '{'), pushes a default Gruppo so that callers always
    // have a top group to read and change.
    Gruppo &g()
    {
        if (m_pila.isEmpty())
            m_pila.append(Gruppo());
        return m_pila.last();
    }
    // Content is dropped when it lies inside a group beyond the depth limit or inside a skipped
    // destination.
    bool saltato() { return m_oltre > 0 || g().salta; }

    void apri()
    {
        // Groups beyond kProfonditaMassima are not pushed, only counted. With 64 groups open, a
        // 65th '{' sets m_oltre to 1, and its '}' takes it back to 0 without popping anything.
        if (m_oltre > 0 || m_pila.size() >= kProfonditaMassima) {
            ++m_oltre;
            return;
        }
        Gruppo nuovo = m_pila.isEmpty() ? Gruppo() : m_pila.last();
        m_pila.append(nuovo);
        m_inizioGruppo = true;
    }

    // False at the end of the outermost group.
    bool chiudi()
    {
        m_inizioGruppo = false;
        if (m_oltre > 0) {
            --m_oltre;
            return true;
        }
        if (m_pila.isEmpty())
            return false;
        // Leaving the \fonttbl group itself (its parent is not a table group) drops any name still
        // pending without a ';', so it cannot leak into the next table.
        if (m_pila.last().tabellaFont && m_pila.size() >= 2 && !m_pila.at(m_pila.size() - 2).tabellaFont)
            m_nomeFont.clear();
        m_pila.removeLast();
        // Returns false once the popped group was the last one, which ends leggi.
        return !m_pila.isEmpty();
    }

    void testo(const QString &s)
    {
        for (const QChar c : s)
            carattere(c);
    }

    void carattere(QChar c)
    {
        if (m_daSaltare > 0) {
            --m_daSaltare;
            return;
        }
        // Control characters are no text of a note (the writer leaves them out too).
        if (c.unicode() < 0x20 && c != QLatin1Char('\t'))
            return;
        m_inizioGruppo = false;
        if (saltato())
            return;
        // Inside the font table, characters build the current name. A ';' stores it, trimmed,
        // under the number set by the last \f.
        if (g().tabellaFont) {
            if (c == QLatin1Char(';')) {
                m_font[m_fontInTabella] = m_nomeFont.trimmed();
                m_nomeFont.clear();
            } else {
                m_nomeFont += c;
            }
            return;
        }
        aggiungi(QString(c));
    }

    // A run's font is resolved in this order: the group's font, then the font numbered by \deff,
    // then kFontPredefinito. The text then extends the last run when the styles are equal. For
    // example, "{\b a}b" gives two runs.
    void aggiungi(const QString &s)
    {
        Tratto t = g().stile;
        // A run in no font of the table is in the default one, as the writer's first font.
        if (t.font.isEmpty())
            t.font = m_font.value(m_fontDefault);
        if (t.font.isEmpty())
            t.font = kFontPredefinito;
        if (!m_par.tratti.isEmpty() && m_par.tratti.last().stessoStile(t)) {
            m_par.tratti.last().testo += s;
            return;
        }
        t.testo = s;
        m_par.tratti.append(t);
    }

    // An explicit \par keeps even an empty paragraph, so blank lines survive. Only the runs are
    // cleared: alignment, bullet and indents carry over to the next paragraph until a \pard.
    void chiudiParagrafo(bool esplicito)
    {
        if (!esplicito && m_par.tratti.isEmpty())
            return;
        Paragrafo fatto = m_par;
        m_nota.paragrafi.append(fatto);
        m_par.tratti.clear();
    }

    // Reads what follows a backslash. A non-letter is a control symbol. Otherwise it reads up to
    // 32 ASCII letters, then an optional '-' with up to 10 digits. For example, "\fs24" gives the
    // word "fs" and the number 24, while a '-' with no digits after it is left unread.
    void controllo()
    {
        if (m_i >= m_t.size())
            return;
        const QChar c = m_t.at(m_i);
        if (!(c.isLetter() && c.unicode() < 128)) {
            ++m_i;
            simbolo(c);
            return;
        }
        QString parola;
        // Letters beyond the 32nd stay in the input and are read afterwards as text.
        while (m_i < m_t.size() && parola.size() < 32) {
            const QChar l = m_t.at(m_i);
            if (!(l.isLetter() && l.unicode() < 128))
                break;
            parola += l;
            ++m_i;
        }
        const qsizetype inizioNumero = m_i;
        bool haNumero = false;
        int numero = 0;
        if (m_i < m_t.size() &&
            (m_t.at(m_i) == QLatin1Char('-') || (m_t.at(m_i).isDigit() && m_t.at(m_i).unicode() < 128))) {
            qsizetype j = m_i;
            bool negativo = false;
            if (m_t.at(j) == QLatin1Char('-')) {
                negativo = true;
                ++j;
            }
            qint64 v = 0;
            int cifre = 0;
            // At most 10 digits are read, so v fits in qint64 before it is clamped.
            // "\li99999999999" reads 9999999999, clamps it to 2147483647, and leaves the eleventh
            // digit as text.
            while (j < m_t.size() && m_t.at(j).unicode() >= '0' && m_t.at(j).unicode() <= '9' && cifre < 10) {
                v = v * 10 + (m_t.at(j).unicode() - '0');
                ++j;
                ++cifre;
            }
            if (cifre > 0) {
                haNumero = true;
                numero = int(std::clamp<qint64>(negativo ? -v : v, -2147483647, 2147483647));
                m_i = j;
            }
        }
        // Legacy notes joined without line ends: "\par" glued to the next line's text.
        QString resto;
        if (haNumero && senzaParametro().contains(parola)) {
            m_i = inizioNumero;
            haNumero = false;
            parola_(parola, false, 0);
            return;
        }
        // A word unknown to parolaNota that begins with "par" is split: "\parHello" becomes a
        // paragraph break followed by the text "Hello". Any digits glued to it are put back as
        // text, and no delimiting space is consumed on this path.
        if (!parolaNota(parola) && parola.startsWith(QLatin1String("par")) && parola.size() > 3) {
            resto = parola.mid(3);
            parola = QStringLiteral("par");
            if (haNumero) {
                m_i = inizioNumero;
                haNumero = false;
            }
            parola_(parola, false, 0);
            testo(resto);
            return;
        }
        // A single space after a control word is its delimiter and is not text.
        if (m_i < m_t.size() && m_t.at(m_i) == QLatin1Char(' '))
            ++m_i;
        parola_(parola, haNumero, numero);
    }

    static bool parolaNota(const QString &p)
    {
        // Words that controllo never splits into "par" plus text.
        static const QSet<QString> note{QStringLiteral("par"),       QStringLiteral("pard"),
                                        QStringLiteral("pardeftab"), QStringLiteral("pararsid"),
                                        QStringLiteral("pagebb"),    QStringLiteral("paperw"),
                                        QStringLiteral("paperh")};
        return note.contains(p);
    }

    // Control symbols: "\\", "\{" and "\}" become those characters, "\~" a non-breaking space, and
    // "\_" a hyphen. All other symbols are ignored.
    void simbolo(QChar c)
    {
        switch (c.unicode()) {
        case '\\':
        case '{':
        case '}':
            carattere(c);
            break;
        case '~':
            carattere(QChar(0xA0));
            break;
        case '_':
            carattere(QLatin1Char('-'));
            break;
        case '\'': {
            // "\'" needs two hex digits. Near the end of the input, the rest is consumed and
            // nothing is emitted.
            if (m_i + 2 > m_t.size()) {
                m_i = m_t.size();
                return;
            }
            bool ok = false;
            // The two characters are consumed even when they are not hex, in which case no
            // character is emitted. A valid byte is decoded as Windows-1252, for example "\'41"
            // gives "A".
            const int v = m_t.mid(m_i, 2).toInt(&ok, 16);
            m_i += 2;
            if (ok)
                testo(codepage::fromWindows1252(QByteArray(1, char(v))));
            break;
        }
        // The whole group after "\*" is skipped. When the next word is exactly "\pn" (not
        // "\pntext"), the current paragraph is first marked as a bullet.
        case '*':
            // An optional destination: bullets are read, anything else is skipped.
            if (m_oltre == 0 && !m_pila.isEmpty() && m_t.mid(m_i, 3) == QLatin1String("\\pn") &&
                (m_i + 3 >= m_t.size() || !m_t.at(m_i + 3).isLetter()))
                m_par.elenco = true;
            if (!m_pila.isEmpty())
                m_pila.last().salta = true;
            break;
        // A backslash directly before a line end acts as \par.
        case '\r':
        case '\n':
            parola_(QStringLiteral("par"), false, 0);
            break;
        default:
            break;
        }
    }

    void parola_(const QString &p, bool haNumero, int n)
    {
        const bool inizio = m_inizioGruppo;
        m_inizioGruppo = false;
        if (m_oltre > 0)
            return;
        if (inizio && destinazioniSaltate().contains(p)) {
            g().salta = true;
            return;
        }
        if (inizio && p == QLatin1String("fonttbl")) {
            g().tabellaFont = true;
            return;
        }
        if (p == QLatin1String("u") && haNumero) {
            if (!saltato())
                carattere(QChar(char16_t(n < 0 ? n + 65536 : n)));
            m_daSaltare = g().uc;
            return;
        }
        if (saltato())
            return;
        Gruppo &s = g();
        // Inside the font table, only \f matters: it sets the number of the entry whose name
        // follows.
        if (s.tabellaFont) {
            if (p == QLatin1String("f"))
                m_fontInTabella = n;
            return;
        }
        // Toggle words: "\b" or "\b1" switch on, "\b0" switches off.
        const bool acceso = !haNumero || n != 0;
        if (p == QLatin1String("par")) {
            chiudiParagrafo(true);
        } else if (p == QLatin1String("pard")) {
            m_par.allineamento = Allineamento::Sinistra;
            m_par.elenco = false;
            m_par.rientroPrima = m_par.rientroSinistro = m_par.rientroDestro = 0;
        } else if (p == QLatin1String("plain")) {
            // \plain resets bold, italic, underline and size, but keeps the \deff font, so runs
            // after it stay in the default font.
            s.stile = Tratto();
            s.stile.font = m_font.value(m_fontDefault);
        } else if (p == QLatin1String("line")) {
            aggiungi(QStringLiteral("\n"));
        } else if (p == QLatin1String("tab")) {
            aggiungi(QStringLiteral("\t"));
        } else if (p == QLatin1String("b")) {
            s.stile.grassetto = acceso;
        } else if (p == QLatin1String("i")) {
            s.stile.corsivo = acceso;
        } else if (p == QLatin1String("ul")) {
            s.stile.sottolineato = acceso;
        } else if (p == QLatin1String("ulnone")) {
            s.stile.sottolineato = false;
        } else if (p == QLatin1String("f")) {
            s.stile.font = m_font.value(n);
        } else if (p == QLatin1String("deff")) {
            m_fontDefault = n;
        } else if (p == QLatin1String("fs")) {
            // \fs is in half-points and is clamped to 0..3276 before halving. So \fs24 gives 12
            // points, and \fs21 rounds down to 10.
            s.stile.punti = std::clamp(n, 0, 3276) / 2;
        } else if (p == QLatin1String("ql") || p == QLatin1String("qj")) {
            m_par.allineamento = Allineamento::Sinistra;
        } else if (p == QLatin1String("qc")) {
            m_par.allineamento = Allineamento::Centro;
        } else if (p == QLatin1String("qr")) {
            m_par.allineamento = Allineamento::Destra;
        } else if (p == QLatin1String("fi")) {
            m_par.rientroPrima = n;
        } else if (p == QLatin1String("li")) {
            m_par.rientroSinistro = n;
        } else if (p == QLatin1String("ri")) {
            m_par.rientroDestro = n;
        } else if (p == QLatin1String("pnlvlblt")) {
            m_par.elenco = true;
        } else if (p == QLatin1String("uc")) {
            s.uc = std::clamp(n, 0, 8);
        }
    }
};

// Escapes text for the writer. "\", "{" and "}" get a backslash, a newline becomes \line and a tab
// \tab. Printable ASCII is copied, other control characters are dropped, and anything else becomes
// "\'hh" when Windows-1252 has it.
QString escape(const QString &s)
{
    QString r;
    r.reserve(s.size() + 8);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            r += QLatin1Char('\\');
            r += c;
        } else if (u == '\n') {
            r += QStringLiteral("\\line ");
        } else if (u == '\t') {
            r += QStringLiteral("\\tab ");
        } else if (u >= 0x20 && u < 0x80) {
            r += c;
        } else if (u < 0x20) {
            continue;
        } else {
            const QByteArray b = codepage::toWindows1252(QStringView(&c, 1));
            if (!c.isSurrogate() && b != "?") {
                r += QStringLiteral("\\'%1").arg(quint8(b.at(0)), 2, 16, QLatin1Char('0'));
            } else {
                r += QStringLiteral("\\u%1?").arg(int(qint16(u)));
            }
        }
    }
    return r;
}

// Sizes in KB rounded up: a note over the limit never shows the limit as its size.
QString messaggioTroppoGrande(qsizetype dimensione, const QString &esito)
{
    // For example, 4194305 characters gives (4194305 + 1023) / 1024 = 4097 KB against a limit of
    // 4096 KB.
    return QStringLiteral("La nota è troppo grande (%1 KB, al massimo %2 KB): %3.")
        .arg((dimensione + 1023) / 1024)
        .arg(kDimensioneMassima / 1024)
        .arg(esito);
}

} // namespace

QString Paragrafo::testo() const
{
    QString r;
    for (const Tratto &t : tratti)
        r += t.testo;
    return r;
}

QString Nota::testo() const
{
    QStringList r;
    for (const Paragrafo &p : paragrafi)
        r << p.testo();
    return r.join(QLatin1Char('\n'));
}

// True also for a note with no paragraphs, or with only empty ones.
bool Nota::vuota() const
{
    for (const Paragrafo &p : paragrafi)
        if (!p.testo().isEmpty())
            return false;
    return true;
}

// Input over kDimensioneMassima characters is refused with ok false and an empty nota. Input
// counts as RTF only if its first 64 characters, trimmed, start with "{\rtf".
Lettura leggi(const QString &testo)
{
    Lettura r;
    if (testo.size() > kDimensioneMassima) {
        r.ok = false;
        r.errore = messaggioTroppoGrande(testo.size(), QStringLiteral("non viene aperta"));
        return r;
    }
    const QString inizio = testo.left(64).trimmed();
    if (!inizio.startsWith(QLatin1String("{\\rtf"))) {
        QString t = testo;
        // For plain text, CRLF and CR become LF, and one final newline is dropped. Each line
        // becomes a paragraph, so "a\r\n\r\nb\r\n" gives three paragraphs, the middle one empty.
        // Empty text gives an empty note with ok true.
        t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        if (t.endsWith(QLatin1Char('\n')))
            t.chop(1);
        if (t.isEmpty())
            return r;
        for (QString riga : t.split(QLatin1Char('\n'))) {
            Paragrafo p;
            // As an RTF note reads: no control characters, the default font.
            riga.removeIf([](QChar c) { return c.unicode() < 0x20 && c != QLatin1Char('\t'); });
            if (!riga.isEmpty())
                p.tratti.append(Tratto{riga, kFontPredefinito});
            r.nota.paragrafi.append(p);
        }
        return r;
    }
    Lettore l(testo);
    r.nota = l.leggi();
    return r;
}

QString scrivi(const Nota &nota)
{
    // Font 0 is always kFontPredefinito, and "\deff0" points at it. Other run fonts follow in
    // first-seen order, and each run's \f is its index in this list.
    QStringList font{kFontPredefinito};
    for (const Paragrafo &p : nota.paragrafi)
        for (const Tratto &t : p.tratti)
            if (!t.font.isEmpty() && !font.contains(t.font))
                font << t.font;
    QString r = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl");
    for (int i = 0; i < font.size(); ++i)
        r += QStringLiteral("{\\f%1\\fnil %2;}").arg(i).arg(escape(font.at(i)).remove(QLatin1Char(';')));
    r += QStringLiteral("}\r\n\\viewkind4\\uc1");
    for (const Paragrafo &p : nota.paragrafi) {
        // \pard resets the reader's alignment, bullet and indents for each paragraph. Left
        // alignment is left implicit.
        r += QStringLiteral("\\pard");
        if (p.allineamento == Allineamento::Centro)
            r += QStringLiteral("\\qc");
        else if (p.allineamento == Allineamento::Destra)
            r += QStringLiteral("\\qr");
        // The visible bullet goes in a pntext group, which the reader skips. The "\*\pn" group is
        // what the reader takes as the bullet mark.
        if (p.elenco)
            r +=
                QStringLiteral("{\\pntext\\f0\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\'b7}}");
        r += QStringLiteral("\\fi%1\\li%2\\ri%3")
                 .arg(p.rientroPrima)
                 .arg(p.rientroSinistro)
                 .arg(p.rientroDestro);
        for (const Tratto &t : p.tratti) {
            const int f = t.font.isEmpty() ? 0 : int(font.indexOf(t.font));
            // \plain before every run keeps the previous run's style from carrying over. \fs is
            // written in half-points and left out when the size is 0.
            r += QStringLiteral("\\plain\\f%1").arg(f);
            if (t.punti > 0)
                r += QStringLiteral("\\fs%1").arg(t.punti * 2);
            if (t.grassetto)
                r += QStringLiteral("\\b");
            if (t.corsivo)
                r += QStringLiteral("\\i");
            if (t.sottolineato)
                r += QStringLiteral("\\ul");
            // The space ends the last control word, so text that starts with a letter or digit is
            // not read as part of it.
            r += QLatin1Char(' ') + escape(t.testo);
        }
        r += QStringLiteral("\\par\r\n");
    }
    r += QLatin1Char('}');
    return r;
}

// Checks the length of the produced RTF against the reader's own limit, so stored notes can be
// read back. On refusal, rtf is empty.
Scrittura scriviControllata(const Nota &nota)
{
    Scrittura w;
    w.rtf = scrivi(nota);
    if (w.rtf.size() > kDimensioneMassima) {
        w.ok = false;
        w.errore = messaggioTroppoGrande(w.rtf.size(), QStringLiteral("non viene salvata"));
        w.rtf.clear();
    }
    return w;
}

} // namespace rtf
