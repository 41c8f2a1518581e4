/*
 * Builds the compact cards of an account and of an article out of absolutely placed labels. Each
 * builder loads its record and then calls CREA_ETICHETTA_VALORE once per row; rows are 16 pixels
 * apart, and the panel's height is set from the last row. Every label's name is made of a row
 * suffix and the code padded to five digits. ELIMINA_ETICHETTE_PANNELLO matches on a part of that
 * name, which lets it remove one card's labels.
 */
#include "core/shell/info_panels.h"

#include "core/records/loaders_accounts.h"
#include "core/records/loaders_articles.h"

#include <QCoreApplication>
#include <QFont>
#include <QLabel>

namespace
{

// Each row is placed 16 pixels below the one before, which leaves one pixel between rows.
constexpr int kAltezzaRiga = 15;

QLabel *creaEtichetta(QWidget *parent, const QString &nome, const QFont &font,
                      const PARAMETRI_GRAFICI &layout)
{
    auto *label = new QLabel(parent);
    label->setObjectName(nome);
    label->setFont(font);
    // Without a filled background the label is transparent and the Window colour set below would
    // not show.
    label->setAutoFillBackground(true);
    QPalette colori = label->palette();
    colori.setColor(QPalette::Window, layout.sfondo);
    colori.setColor(QPalette::WindowText, layout.coloreFont);
    label->setPalette(colori);
    // A child added to a parent that is already visible stays hidden unless it is shown.
    label->show();
    return label;
}

QString cinqueCifre(int codice)
{
    // For example 42 gives "00042". Longer codes are not cut, so 123456 stays as it is, and -7
    // gives "000-7".
    return QString::number(codice).rightJustified(5, QLatin1Char('0'));
}

} // namespace

void CREA_ETICHETTA_VALORE(int left, int top, const PARAMETRI_GRAFICI &layout, const QString &caption,
                           const QString &valore, const QString &suffisso, const QString &nome,
                           QWidget *parent)
{
    int sinistra = left;
    // With a caption, the caption label takes 99 pixels at the left and the value starts 100
    // pixels in; with no caption, the value starts at the left edge.
    if (!caption.isEmpty()) {
        QLabel *etichetta =
            creaEtichetta(parent, QStringLiteral("ETICHETTA") + suffisso + QLatin1Char('_') + nome,
                          QFont(QStringLiteral("Arial Narrow"), 9), layout);
        etichetta->setGeometry(left, top, 99, kAltezzaRiga);
        etichetta->setText(caption);
        sinistra = left + 100;
    }
    QFont grassetto(QStringLiteral("Arial"), 9);
    grassetto.setBold(true);
    QLabel *valoreLabel = creaEtichetta(parent, QStringLiteral("VALORE") + suffisso + QLatin1Char('_') + nome,
                                        grassetto, layout);
    valoreLabel->setGeometry(sinistra, top, layout.larghezza, kAltezzaRiga);
    // The horizontal alignment comes from the layout; the text is always centred vertically.
    valoreLabel->setAlignment(layout.allineamento | Qt::AlignVCenter);
    valoreLabel->setText(valore);
}

void CREA_PANNELLO_ANAGRAFICA(int codice, QWidget *pannello, SCH_ANAGRAFICA &anagrafica)
{
    // Pending paints only: no command may start while the card is built.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    CARICA_ANAGRAFICA_DA_DATABASE(codice, true, anagrafica);
    const PARAMETRI_GRAFICI layout;
    // Account labels carry the ANAG_ prefix, so code 7, row 001 gives the value label
    // "VALORE001_ANAG_00007".
    const QString nome = QStringLiteral("ANAG_") + cinqueCifre(codice);
    auto riga = [&](int top, const char *suffisso, const QString &caption, const QString &valore) {
        CREA_ETICHETTA_VALORE(2, top, layout, caption, valore, QString::fromLatin1(suffisso), nome, pannello);
    };
    riga(2, "001", QStringLiteral("Nominativo :"), anagrafica.NOMINATIVO);
    riga(18, "002", QStringLiteral("Indirizzo  :"), anagrafica.FISC_INDIRIZZO_RIGA);
    // A caption of 12 spaces is not empty, so the locality value still starts at 100 and lines up
    // under the address.
    riga(34, "003", QString(12, QLatin1Char(' ')), anagrafica.FISC_LOCALITA_RIGA);
    // r is the top of the phone row: 50 when there is no tax-code row, and 66 when row 004 is
    // used, so no gap is left.
    int r = 50;
    const bool piva = !anagrafica.PIVA.isEmpty();
    const bool cf = !anagrafica.CF.isEmpty();
    if (piva || cf) {
        if (piva && cf)
            riga(50, "004", QStringLiteral("P.IVA/Cod.Fisc. :"),
                 anagrafica.PIVA + QStringLiteral(" / ") + anagrafica.CF);
        else if (piva)
            riga(50, "004", QStringLiteral("P.IVA      :"), anagrafica.PIVA);
        else
            riga(50, "004", QStringLiteral("Cod.Fisc.  :"), anagrafica.CF);
        r = 66;
    }
    riga(r, "005", QStringLiteral("Tel./Cell. :"), anagrafica.TEL + QLatin1Char(' ') + anagrafica.CELLULARE);
    riga(r + 16, "006", QStringLiteral("E-mail :"), anagrafica.E_MAIL);
    // The last row sits at r+16; one more row of 16 plus 2 pixels of margin gives a height of 84
    // when r is 50 and 100 when r is 66.
    pannello->setFixedHeight(r + 34);
    pannello->setVisible(true);
}

void CREA_PANNELLO_ARTICOLO(int codice, QWidget *pannello, SCH_ARTICOLO &articolo)
{
    CARICA_ARTICOLO_DA_DATABASE(codice, true, articolo);
    const PARAMETRI_GRAFICI layout;
    // Article names have no prefix and their suffix carries "_ARTICOLO_", so code 42 gives
    // "VALORE_ARTICOLO_001_00042".
    const QString nome = cinqueCifre(codice);
    auto riga = [&](int top, const char *suffisso, const QString &caption, const QString &valore) {
        CREA_ETICHETTA_VALORE(2, top, layout, caption, valore, QString::fromLatin1(suffisso), nome, pannello);
    };
    riga(2, "_ARTICOLO_001", QStringLiteral("Codice  :"), articolo.COD_INTERNO);
    riga(18, "_ARTICOLO_002", QStringLiteral("Descrizione  :"), articolo.DESCRIZIONE);
    riga(34, "_ARTICOLO_003", QStringLiteral("Categoria  :"), articolo.CATEGORIA.DESCRIZIONE);
    riga(50, "_ARTICOLO_004", QStringLiteral("Sotto categoria  :"), articolo.SUBCATEGORIA.DESCRSUBCAT);
    riga(66, "_ARTICOLO_006", QStringLiteral("Marca  :"), articolo.MARCA.DESCRIZIONE);
    // The height is fixed: the last row is at 66, plus 16 for the row and 2 for the margin.
    pannello->setFixedHeight(84);
}

void ELIMINA_ETICHETTE_PANNELLO(const QString &testo, QWidget *pannello)
{
    // Only direct children are searched. The match is on a substring, so "00042" matches the
    // labels of both the account card for 42 and the article card for 42.
    const QList<QLabel *> etichette = pannello->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
    // The list is a copy taken before the loop, so deleting the labels does not disturb the
    // iteration.
    for (QLabel *etichetta : etichette)
        if (etichetta->objectName().contains(testo))
            delete etichetta;
}
