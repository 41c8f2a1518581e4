/*
 * Loads a delivery title by title. A barcode in E_CB shows the title in Panel2 and moves to the
 * copies field; Enter there or "Cerca" looks the title up again and either adds a grid row or sums
 * the copies onto that title's existing row. m_articolo holds the last title shown and is shared
 * by the display, the price edit and the grid update. Saving passes the rows with a title to
 * SALVA_CARICO_MERCE and closes; done asks before closing without saving when the grid holds rows.
 */
#include "reservations/forms/goods_loading_form.h"

#include "core/base/conversions.h"
#include "core/base/notifier.h"
#include "core/base/numbers.h"
#include "core/data/archive.h"
#include "core/services/sound_cues.h"
#include "core/ui/grid_model.h"
#include "core/ui/protected_command.h"
#include "core/ui/unsaved_input.h"
#include "platform/db/database.h"
#include "reservations/variants.h"
#include "ui_goods_loading_form.h"

#include <QEvent>
#include <QHeaderView>
#include <QPalette>
#include <QTableView>

namespace
{

QString numero(double n)
{
    // Whole values print with no decimals and others with two: 3 shows as "3", 2.5 with two
    // decimals.
    return mostraDecimale(n, n == std::trunc(n) ? 0 : 2);
}

// A typed price, not negative.
bool leggiPrezzo(const QString &testo, double &valore)
{
    // Unparsable text gives 0 and false; "-1" gives -1 and false, since negative prices are
    // refused.
    const std::optional<double> v = leggiDecimale(testo);
    valore = v.value_or(0);
    return v && valore >= 0;
}

} // namespace

TFRM_CARICAMENTO_MERCE::TFRM_CARICAMENTO_MERCE(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_CARICAMENTO_MERCE>())
{
    ui->setupUi(this);
    using R = RIGA_CARICO_MERCE;
    using griglia::Tipo;
    // The model is parented to the dialog and lives as long as it does.
    m_libri = new griglia::ModelloGriglia<R>(this);
    // Column 0 holds the title code; it is hidden below and is the key CercaClick uses to merge
    // rows.
    m_libri->impostaColonne({
        {QString(), Tipo::Intero, [](const R &r) { return QVariant(r.LIBRO); }},
        {QStringLiteral("Titolo"), Tipo::Testo, [](const R &r) { return QVariant(r.DESCRIZIONE); }},
        // The copies as typed: the save checks them.
        {QStringLiteral("Q.Tà"),
         Tipo::Testo,
         [](const R &r) { return QVariant(r.QTA); },
         {},
         [](R &r, const QVariant &v) {
             // Any text is accepted here and kept as typed; numbers are read only when copies are
             // added or the load is saved.
             r.QTA = v.toString();
             return true;
         }},
    });
    QTableView *g = ui->SG_LIBRI;
    g->setModel(m_libri);
    g->setColumnWidth(1, 270);
    g->setColumnWidth(2, 65);
    g->setColumnHidden(0, true);
    g->verticalHeader()->hide();
    // AnyKeyPressed lets typing over a copies cell replace it without a double click.
    g->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::AnyKeyPressed);
    // The order-closing box starts from the reservations variant: checked unless orders stay open
    // after loading.
    ui->CB_SMARCAORDINE->setChecked(!variantePrenotazioni().ordiniApertiDopoCarico);
    // The filter exists only for the focus colours of these two fields.
    ui->E_CB->installEventFilter(this);
    ui->N_COPIE->installEventFilter(this);

    // Wraps a member slot in ESEGUI_PROTETTO, so an error in any connected slot is handled there
    // instead of reaching the event loop.
    const auto protetto = [this](void (TFRM_CARICAMENTO_MERCE::*slot)()) {
        return [this, slot] { ESEGUI_PROTETTO([this, slot] { (this->*slot)(); }); };
    };
    connect(ui->E_CB, &QLineEdit::returnPressed, this, protetto(&TFRM_CARICAMENTO_MERCE::E_CBKeyPress));
    connect(ui->N_COPIE, &QLineEdit::returnPressed, this, protetto(&TFRM_CARICAMENTO_MERCE::CercaClick));
    connect(ui->Cerca, &QPushButton::clicked, this, protetto(&TFRM_CARICAMENTO_MERCE::CercaClick));
    connect(ui->cxDBTextEdit1, &QLineEdit::returnPressed, this,
            protetto(&TFRM_CARICAMENTO_MERCE::cxDBTextEdit1KeyPress));
    connect(ui->abcPicSpeedBtn2, &QPushButton::clicked, this,
            protetto(&TFRM_CARICAMENTO_MERCE::abcPicSpeedBtn2Click));
    connect(ui->abcPicSpeedBtn3, &QPushButton::clicked, this,
            protetto(&TFRM_CARICAMENTO_MERCE::abcPicSpeedBtn3Click));
}

TFRM_CARICAMENTO_MERCE::~TFRM_CARICAMENTO_MERCE() = default;

void TFRM_CARICAMENTO_MERCE::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    ui->E_CB->setFocus();
}

bool TFRM_CARICAMENTO_MERCE::eventFilter(QObject *oggetto, QEvent *evento)
{
    // The field being typed in is white, the others take the button colour.
    if (evento->type() == QEvent::FocusIn || evento->type() == QEvent::FocusOut) {
        // The cast is not checked; the filter is installed only on E_CB and N_COPIE, which are
        // widgets.
        auto *campo = qobject_cast<QWidget *>(oggetto);
        QPalette p = campo->palette();
        p.setColor(QPalette::Base,
                   evento->type() == QEvent::FocusIn ? QColor(Qt::white) : palette().color(QPalette::Button));
        campo->setPalette(p);
    }
    // The event is passed on, never consumed, so the fields still receive focus normally.
    return QDialog::eventFilter(oggetto, evento);
}

bool TFRM_CARICAMENTO_MERCE::MOSTRA_TITOLO_CARICO(const QString &codice)
{
    SITUAZIONE_TITOLO_CARICO s;
    // When the lookup fails the panel is left as it was and the caller decides what to report.
    if (!::MOSTRA_TITOLO_CARICO(archivio(), codice, m_articolo, s))
        return false;
    // The sound cue plays only when a title is found.
    EMETTI_SUONO(2);
    ui->Panel2->show();
    ui->L_DESCRIZIONE->setText(m_articolo.DESCRIZIONE);
    ui->L_LINEA->setText(m_articolo.LINEA);
    ui->L_MARCA->setText(s.EDITORE);
    // The price uses the fixed mask "#,##0.00", not the program's amount format.
    ui->cxDBTextEdit1->setText(formattaConMaschera(QStringLiteral("#,##0.00"), m_articolo.PREZZO));
    ui->L_GIACENZA->setText(numero(s.GIACENZA));
    ui->L_PRENOTATA->setText(numero(s.PRENOTATA));
    ui->L_IN_ORDINE->setText(numero(s.IN_ORDINE));
    ui->L_DA_RITIRARE->setText(numero(s.DA_RITIRARE));
    ui->L_RITIRATA->setText(numero(s.RITIRATA));
    ui->L_NON_PRENOTATO->setVisible(s.NON_PRENOTATO);
    ui->L_NON_ORDINATO->setVisible(s.NON_ORDINATO);
    return true;
}

void TFRM_CARICAMENTO_MERCE::E_CBKeyPress()
{
    // The lookup result is ignored: the copies reset to 1 and take focus even for an unknown code.
    MOSTRA_TITOLO_CARICO(ui->E_CB->text());
    ui->N_COPIE->setText(QStringLiteral("1"));
    ui->N_COPIE->setFocus();
    ui->N_COPIE->selectAll();
}

void TFRM_CARICAMENTO_MERCE::CercaClick()
{
    // Hidden before every lookup; a successful MOSTRA_TITOLO_CARICO shows it again when it
    // applies.
    ui->L_NON_PRENOTATO->hide();
    const QString codice = ui->E_CB->text().trimmed();
    // An empty barcode hides the panel instead of reporting an error.
    if (codice.isEmpty()) {
        ui->Panel2->hide();
        ui->E_CB->setFocus();
        return;
    }
    bool ok = false;
    // Any whole number passes, zero and negative included; "x" fails and keeps the barcode for
    // another try.
    const int copie = ui->N_COPIE->text().trimmed().toInt(&ok);
    if (!ok) {
        NOTIFICA().error(QStringLiteral("'%1' non è un numero di copie valido.").arg(ui->N_COPIE->text()));
        ui->N_COPIE->setFocus();
        return;
    }
    if (!MOSTRA_TITOLO_CARICO(codice)) {
        NOTIFICA().warning(QStringLiteral("Articolo non identificato !"));
    } else {
        int riga = -1;
        // Scans every row and keeps the last match; CercaClick itself adds at most one row per
        // title.
        for (int r = 0; r < m_libri->rowCount(); ++r)
            if (m_libri->riga(r).LIBRO == m_articolo.CODICE)
                riga = r;
        if (riga >= 0) {
            RIGA_CARICO_MERCE aggiornata = m_libri->riga(riga);
            // Typed text that is not a number counts as 0: "abc" plus 3 gives "3", "5" plus 2
            // gives "7".
            aggiornata.QTA = QString::number(aggiornata.QTA.trimmed().toInt() + copie);
            m_libri->cambia(riga, aggiornata);
        } else {
            // The new row stores the trimmed typed text, so "  03" is kept as "03".
            m_libri->aggiungi({m_articolo.CODICE, m_articolo.DESCRIZIONE, ui->N_COPIE->text().trimmed()});
        }
    }
    // The barcode is cleared even when the title was not found.
    ui->E_CB->clear();
    ui->E_CB->setFocus();
}

void TFRM_CARICAMENTO_MERCE::cxDBTextEdit1KeyPress()
{
    // Code 0 means no title is shown; then Enter only moves focus back to the barcode.
    if (m_articolo.CODICE != 0) {
        double prezzo = 0;
        if (!leggiPrezzo(ui->cxDBTextEdit1->text(), prezzo)) {
            NOTIFICA().warning(QStringLiteral("Prezzo non valido"));
            return;
        }
        SALVA_PREZZO_TITOLO(archivio(), m_articolo.CODICE, prezzo);
        // The shown title keeps the saved price, so a later save of the same title starts from it.
        m_articolo.PREZZO = prezzo;
    }
    ui->E_CB->setFocus();
}

void TFRM_CARICAMENTO_MERCE::abcPicSpeedBtn2Click()
{
    QVector<RIGA_CARICO_MERCE> righe;
    // Rows with code 0 are left out of the load.
    for (const RIGA_CARICO_MERCE &r : m_libri->righe())
        if (r.LIBRO != 0)
            righe.append(r);
    const ESITO_CARICO_MERCE esito = SALVA_CARICO_MERCE(archivio(), righe, ui->CB_SMARCAORDINE->isChecked());
    // On an error the dialog stays open with the grid as it was, so the load can be saved again.
    if (!esito.ERRORE.isEmpty()) {
        NOTIFICA().error(esito.ERRORE);
        return;
    }
    // Titles skipped for lacking a distributor are listed, but the load still ends and the dialog
    // closes.
    if (!esito.SALTATI.isEmpty())
        NOTIFICA().warning(
            QStringLiteral("Titoli non caricati, l'editore non ha un distributore per la ditta :\n") +
            esito.SALTATI.join(QLatin1Char('\n')));
    NOTIFICA().information(QStringLiteral("Termine Caricamento"));
    // accept reaches done as Accepted, which skips the save question.
    accept();
}

void TFRM_CARICAMENTO_MERCE::abcPicSpeedBtn3Click()
{
    // reject reaches done, which asks about any rows not saved.
    reject();
}

void TFRM_CARICAMENTO_MERCE::done(int risultato)
{
    bool daSalvare = false;
    for (const RIGA_CARICO_MERCE &r : m_libri->righe())
        daSalvare = daSalvare || r.LIBRO != 0;
    // The question runs only on a close that is not an accept; when CHIUDI_CHIEDENDO returns false
    // the dialog stays open.
    if (risultato != QDialog::Accepted && daSalvare &&
        !CHIUDI_CHIEDENDO(this, [this] { ESEGUI_PROTETTO([this] { abcPicSpeedBtn2Click(); }); }))
        return;
    QDialog::done(risultato);
}
