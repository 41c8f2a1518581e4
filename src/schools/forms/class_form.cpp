#include "schools/forms/class_form.h"
#include "ui_class_form.h"

#include "core/base/conversions.h"
#include "core/base/notifier.h"
#include "core/data/archive.h"
#include "core/records/records.h"
#include "core/services/barcodes.h"
#include "core/shell/main_window.h"
#include "core/ui/protected_command.h"
#include "masterdata/forms/article_card.h"
#include "schools/forms/class_members_form.h"
#include "schools/forms/school_windows.h"
#include "schools/school_data_module.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>

namespace
{

// "Situazione Prenot./Classi" of a title, as the schools register it (empty while none).
std::function<void(int)> apriSituazione()
{
    if (!COMANDO_DISPONIBILE(ComandiScuole::SITUAZIONE_LIBRO))
        return {};
    return [](int libro) { ESEGUI_COMANDO(ComandiScuole::SITUAZIONE_LIBRO, nullptr, libro, 0.0); };
}

const QColor coloreFacoltativo(255, 128, 128); // 8421631 as the original stores it (BGR)

QColor coloreStato(const QString &lettera)
{
    if (lettera == QLatin1String("S"))
        return QColor(Qt::yellow);
    if (lettera == QLatin1String("F"))
        return coloreFacoltativo;
    return QApplication::palette().color(QPalette::Base);
}

QString letteraStato(int a)
{
    switch (a) {
    case 0:
        return QStringLiteral("A");
    case 1:
        return QStringLiteral("S");
    case 2:
        return QStringLiteral("F");
    default:
        return QString();
    }
}

QString prezzo(double valore)
{
    return formattaConMaschera(FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI,
                               valore);
}

void riempiCombo(QComboBox *combo, const VOCI_CODICE &voci, int codice)
{
    combo->clear();
    for (const auto &[c, testo] : voci)
        combo->addItem(testo, c);
    combo->setCurrentIndex(combo->findData(codice));
}

} // namespace

TFRM_CLASSE::TFRM_CLASSE(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFRM_CLASSE>())
{
    ui->setupUi(this);
    ui->E_SEZIONE->setMaxLength(30);
    // A class is a year of its school: one or two digits.
    ui->E_CLASSE->setValidator(new QIntValidator(0, 99, ui->E_CLASSE));
    // Enter in the search boxes runs the search, never a button of the card.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);

    // The list grid: hidden code, state and row-code columns; "U" only with used books.
    QTableWidget *g = ui->SG_LIBRI;
    g->setColumnCount(NumeroColonne);
    g->setHorizontalHeaderLabels({QString(), QStringLiteral("ISBN"), QStringLiteral("Titolo"),
                                  QStringLiteral("Materia"), QStringLiteral("Casa Editrice"),
                                  QStringLiteral("S"), QString(), QStringLiteral("Prezzo"),
                                  QStringLiteral("Note"), QStringLiteral("U")});
    const int larghezze[NumeroColonne] = {0, 80, 280, 140, 100, 0, 0, 50, 90, 15};
    for (int c = 0; c < NumeroColonne; ++c) {
        g->setColumnWidth(c, larghezze[c]);
        g->setColumnHidden(c, larghezze[c] == 0 || (c == ColUsato && !GESTIONE_USATO));
    }
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setRowCount(1);
    g->installEventFilter(this);

    QTableWidget *e = ui->GRIGLIA_ELENCO;
    e->setColumnCount(4);
    e->setHorizontalHeaderLabels({QStringLiteral("ISBN"), QStringLiteral("Descrizione articolo"),
                                  QStringLiteral("Materia"), QStringLiteral("Casa Editrice")});
    e->horizontalHeader()->setStretchLastSection(true);
    e->setColumnWidth(1, 320);
    e->verticalHeader()->hide();
    e->setEditTriggers(QAbstractItemView::NoEditTriggers);
    e->setSelectionBehavior(QAbstractItemView::SelectRows);
    e->setSelectionMode(QAbstractItemView::SingleSelection);

    // Pop-up menus and the "Utilità" menu.
    const auto azione = [this](QWidget *su, const QString &testo, Qt::Key tasto, auto slot) {
        auto *a = new QAction(testo, su);
        a->setShortcut(QKeySequence(tasto));
        a->setShortcutContext(Qt::WidgetShortcut);
        su->addAction(a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    azione(g, QStringLiteral("Scheda Libro"), Qt::Key_F3, &TFRM_CLASSE::SchedaLibro1Click);
    m_situazione = azione(g, QStringLiteral("Situazione Prenot./Classi"), Qt::Key_F6,
                          &TFRM_CLASSE::SituazionePrenotClassi1Click);
    m_situazione->setEnabled(bool(apriSituazione()));
    azione(e, QStringLiteral("Scheda Libro"), Qt::Key_F3, &TFRM_CLASSE::SchedaLibro2Click);
    auto *menu = new QMenuBar(this);
    QMenu *utilita = menu->addMenu(QStringLiteral("Utilità"));
    QAction *nuovo = utilita->addAction(QStringLiteral("Inrimento nuovo articolo"));
    nuovo->setShortcut(QKeySequence(Qt::Key_Insert));
    connect(nuovo, &QAction::triggered, this, &TFRM_CLASSE::InserimentoArticoloClick);
    QAction *nota = utilita->addAction(QStringLiteral("Inserimento NOTA in lista"));
    nota->setShortcut(QKeySequence(Qt::Key_F10));
    connect(nota, &QAction::triggered, this, &TFRM_CLASSE::InserimentoNOTAinlista1Click);
    layout()->setMenuBar(menu);

    // Legend.
    const auto colora = [](QLabel *l, const QColor &c) {
        QPalette p = l->palette();
        p.setColor(QPalette::Window, c);
        p.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(p);
    };
    colora(ui->SH_ADOTTATO, coloreStato(QStringLiteral("A")));
    colora(ui->SH_POSSEDUTO, coloreStato(QStringLiteral("S")));
    colora(ui->SH_FACOLTATIVO, coloreStato(QStringLiteral("F")));

    riempiCombo(ui->DBC_MATERIA, ELENCO_SPECIALIZZAZIONI(archivio()), 0);
    ui->PSB_ALUNNI->show();

    connect(ui->DBNavigator1, &QToolButton::clicked, this, [this] { Q_CLASSEAfterPost(); });
    connect(ui->CERCA_ARTICOLO, &QPushButton::clicked, this,
            [this] { ESEGUI_PROTETTO([this] { CERCA_ARTICOLOClick(); }); });
    connect(ui->InserimentoArticolo, &QPushButton::clicked, this, &TFRM_CLASSE::InserimentoArticoloClick);
    connect(ui->GRIGLIA_ELENCO, &QTableWidget::cellDoubleClicked, this, &TFRM_CLASSE::GRIGLIA_ELENCODblClick);
    connect(ui->SG_LIBRI, &QTableWidget::cellDoubleClicked, this, &TFRM_CLASSE::SG_LIBRIDblClick);
    connect(ui->abcPicSpeedBtn6, &QPushButton::clicked, this, &TFRM_CLASSE::abcPicSpeedBtn6Click);
    connect(ui->abcPicSpeedBtn2, &QPushButton::clicked, this, &TFRM_CLASSE::abcPicSpeedBtn2Click);
    connect(ui->PSB_ALUNNI, &QPushButton::clicked, this, &TFRM_CLASSE::PSB_ALUNNIClick);
    connect(ui->psb_Distribuisci, &QPushButton::clicked, this, &TFRM_CLASSE::psb_DistribuisciClick);
    connect(ui->DBC_SCUOLA, &QComboBox::activated, this, [this] {
        if (ui->DBC_SCUOLA->currentIndex() >= 0)
            m_classe.SCUOLA = ui->DBC_SCUOLA->currentData().toInt();
    });
    for (QLineEdit *box : {ui->E_ISBN, ui->E_TITOLO, ui->E_CODINTERNO, ui->E_AUTORE, ui->E_CB, ui->E_CODVESP})
        connect(box, &QLineEdit::returnPressed, this, [this] { ESEGUI_PROTETTO([this] { E_ISBNKeyUp(); }); });
    ui->Etichetta->installEventFilter(this);
}

TFRM_CLASSE::~TFRM_CLASSE() = default;

void TFRM_CLASSE::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (evento->spontaneous() || m_attivata)
        return;
    m_attivata = true;
    ESEGUI_PROTETTO([this] {
        FormShow();
        FormActivate();
    });
}

void TFRM_CLASSE::FormShow()
{
    if (MODO == 0) {
        m_classe = DATI_CLASSE();
        m_classe.SCUOLA = CODICE_SCUOLA;
        m_classe.AGG_DATA = QDateTime(QDate::currentDate(), QTime(0, 0));
        ui->psb_Distribuisci->hide();
    } else {
        if (!CARICA_CLASSE(archivio(), CODICE_CLASSE, m_classe)) {
            m_classe = DATI_CLASSE();
            m_classe.SCUOLA = CODICE_SCUOLA;
        }
        ui->psb_Distribuisci->show();
    }
    mostraClasse();
    Q_CLASSEAfterOpen();
}

void TFRM_CLASSE::mostraClasse()
{
    ui->E_CODICE->setText(m_classe.CODICE > 0 ? QString::number(m_classe.CODICE) : QString());
    ui->E_CLASSE->setText(MODO == 0 && m_classe.CLASSE == 0 ? QString() : QString::number(m_classe.CLASSE));
    ui->E_SEZIONE->setText(m_classe.SEZIONE);
    ui->E_NUM_ALUNNI->setText(m_classe.NUM_ALUNNI.isNull() ? QString()
                                                           : QString::number(m_classe.NUM_ALUNNI.toInt()));
    ui->DBC_MATERIA->setCurrentIndex(ui->DBC_MATERIA->findData(m_classe.MATERIA));
    if (m_classe.AGG_DATA.isValid())
        ui->DBDEP_DATA->setDate(m_classe.AGG_DATA.date());
    else
        ui->DBDEP_DATA->setDate(QDate::currentDate());
}

void TFRM_CLASSE::Q_CLASSEAfterOpen()
{
    ui->E_PRENOTATI->hide();
    if (!ACCESSO_DATIS || m_classe.CODICE <= 0)
        return;
    double libri = 0;
    const double alunni = ACCESSO_DATIS->CONTA_ALUNNI_PRENOTATI(m_classe.CODICE, libri);
    if (alunni > 0) {
        ui->E_PRENOTATI->setText(QStringLiteral("/ ") + QString::number(alunni));
        ui->E_PRENOTATI->show();
    }
}

void TFRM_CLASSE::FormActivate()
{
    ui->Etichetta->setText(QLatin1Char('[') +
                           QString::number(CODICE_SCUOLA).rightJustified(3, QLatin1Char('_')) +
                           QStringLiteral("] ") + NOME_SCUOLA);
    if (MODO == 1)
        CARICA_LISTA_LIBRI();
}

void TFRM_CLASSE::scriviRiga(int riga, const QStringList &celle)
{
    QTableWidget *g = ui->SG_LIBRI;
    if (riga >= g->rowCount())
        g->setRowCount(riga + 1);
    for (int c = 0; c < NumeroColonne; ++c)
        g->setItem(riga, c, new QTableWidgetItem(c < celle.size() ? celle[c] : QString()));
    coloraRiga(riga);
}

void TFRM_CLASSE::coloraRiga(int riga)
{
    QTableWidget *g = ui->SG_LIBRI;
    const QTableWidgetItem *stato = g->item(riga, ColStato);
    const QColor colore = coloreStato(stato ? stato->text() : QString());
    for (int c = 0; c < NumeroColonne; ++c)
        if (QTableWidgetItem *it = g->item(riga, c)) {
            it->setBackground(colore);
            it->setForeground(QColor(Qt::black));
        }
}

void TFRM_CLASSE::CARICA_LISTA_LIBRI()
{
    const QList<RIGA_LISTA> righe = ::CARICA_LISTA_LIBRI(archivio(), CODICE_CLASSE);
    m_lette = righe;
    for (const RIGA_LISTA &r : righe) {
        QString usato;
        if (GESTIONE_USATO) {
            const double qta = USATO_DISPONIBILE(archivio(), r.LIBRO);
            if (qta > 0)
                usato = QString::number(qta);
        }
        scriviRiga(m_contatore,
                   {QString::number(r.LIBRO), r.CODBAR_UNITARIO, r.DESCR_ARTICOLO, r.ST_MATERIA, r.ST_EDITORE,
                    letteraStato(r.A), QString::number(r.CODICE), prezzo(r.PREZZO), r.NOTA, usato});
        ui->SG_LIBRI->setRowCount(m_contatore + 1);
        ++m_contatore;
    }
}

bool TFRM_CLASSE::VERIFICA_LIBRO_ASSENTE(int codice) const
{
    const QString testo = QString::number(codice);
    for (int r = 0; r < ui->SG_LIBRI->rowCount(); ++r) {
        const QTableWidgetItem *it = ui->SG_LIBRI->item(r, ColLibro);
        if (it && it->text() == testo)
            return false;
    }
    return true;
}

QList<RIGA_LISTA> TFRM_CLASSE::righeLista() const
{
    QList<RIGA_LISTA> righe;
    const QTableWidget *g = ui->SG_LIBRI;
    const auto testo = [g](int r, int c) {
        const QTableWidgetItem *it = g->item(r, c);
        return it ? it->text() : QString();
    };
    for (int r = 0; r < g->rowCount() && !testo(r, ColLibro).isEmpty(); ++r) {
        RIGA_LISTA riga;
        riga.LIBRO = testo(r, ColLibro).toInt();
        const QString stato = testo(r, ColStato);
        riga.A = stato == QLatin1String("A") ? 0 : (stato == QLatin1String("S") ? 1 : 2);
        riga.CODICE = testo(r, ColCodiceRiga).toInt();
        riga.NOTA = testo(r, ColNota);
        righe << riga;
    }
    return righe;
}

bool TFRM_CLASSE::raccogliClasse()
{
    bool ok = true;
    const QString classe = ui->E_CLASSE->text().trimmed();
    const int numero = classe.isEmpty() ? 0 : classe.toInt(&ok);
    if (!ok || numero < 0 || numero > 32767) {
        NOTIFICA().warning(QStringLiteral("Classe non valida : ") + classe);
        ui->E_CLASSE->setFocus();
        return false;
    }
    const QString alunni = ui->E_NUM_ALUNNI->text().trimmed();
    const int numAlunni = alunni.isEmpty() ? 0 : alunni.toInt(&ok);
    if (!ok || numAlunni < 0) {
        NOTIFICA().warning(QStringLiteral("Numero alunni non valido : ") + alunni);
        ui->E_NUM_ALUNNI->setFocus();
        return false;
    }
    m_classe.CLASSE = numero;
    m_classe.SEZIONE = ui->E_SEZIONE->text();
    m_classe.NUM_ALUNNI = alunni.isEmpty() ? QVariant() : QVariant(numAlunni);
    if (ui->DBC_MATERIA->currentIndex() >= 0)
        m_classe.MATERIA = ui->DBC_MATERIA->currentData().toInt();
    m_classe.AGG_DATA = QDateTime(ui->DBDEP_DATA->date(), QTime(0, 0));
    return true;
}

bool TFRM_CLASSE::Q_CLASSEAfterPost()
{
    if (!raccogliClasse())
        return false;
    DATI_CLASSE dati = m_classe;
    const QList<RIGA_LISTA> righe = righeLista();
    const bool salvata = ESEGUI_PROTETTO([&] { SALVA_CLASSE(archivio(), dati, righe, m_lette); });
    if (!salvata)
        return false; // rolled back; the card stays open with the list as it was typed
    m_classe = dati;
    CODICE_CLASSE = dati.CODICE;
    accept();
    return true;
}

void TFRM_CLASSE::CERCA_ARTICOLOClick()
{
    CAMPI_RICERCA_CLASSE campi;
    campi.CB = ui->E_CB->text();
    campi.ISBN = ui->E_ISBN->text();
    campi.CODVESP = ui->E_CODVESP->text();
    campi.AUTORE = ui->E_AUTORE->text();
    campi.CODINTERNO = ui->E_CODINTERNO->text();
    campi.TITOLO = ui->E_TITOLO->text();
    campi.NUOVO_TITOLO = m_nuovoTitolo;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_trovati = ESEGUI_RICERCA_CLASSE(campi);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    m_nuovoTitolo = campi.NUOVO_TITOLO;
    ui->E_CB->setText(campi.CB);
    ui->E_ISBN->setText(campi.ISBN);
    ui->E_CODVESP->setText(campi.CODVESP);
    ui->E_CODINTERNO->setText(campi.CODINTERNO);
    ui->E_TITOLO->setText(campi.TITOLO);

    QTableWidget *e = ui->GRIGLIA_ELENCO;
    e->setRowCount(int(m_trovati.size()));
    for (int r = 0; r < m_trovati.size(); ++r) {
        const RIGA_RICERCA_CLASSE &t = m_trovati[r];
        const QStringList celle = {t.L_ISBN, t.DESCR_ARTICOLO, t.ST_MATERIA, t.ST_EDITORE};
        for (int c = 0; c < celle.size(); ++c)
            e->setItem(r, c, new QTableWidgetItem(celle[c]));
    }
    if (!m_trovati.isEmpty())
        e->setCurrentCell(0, 1);
    e->setVisible(!m_trovati.isEmpty());
    ui->L_TROVATI->setText(QStringLiteral("   Articoli trovati #") + QString::number(m_trovati.size()));
}

void TFRM_CLASSE::E_ISBNKeyUp()
{
    ui->L_MESSAGGIO->hide();
    QString messaggio;
    if (VERIFICA_ISBN(ui->E_ISBN->text(), messaggio)) {
        CERCA_ARTICOLOClick();
        return;
    }
    ui->L_MESSAGGIO->setText(messaggio);
    ui->L_MESSAGGIO->show();
}

void TFRM_CLASSE::GRIGLIA_ELENCODblClick()
{
    const int r = ui->GRIGLIA_ELENCO->currentRow();
    if (r < 0 || r >= m_trovati.size())
        return;
    const RIGA_RICERCA_CLASSE &t = m_trovati[r];
    if (VERIFICA_LIBRO_ASSENTE(t.CODICE)) {
        scriviRiga(m_contatore, {QString::number(t.CODICE), t.L_ISBN, t.DESCR_ARTICOLO, t.ST_MATERIA,
                                 t.ST_EDITORE, QStringLiteral("A"), QStringLiteral("0"), prezzo(t.PREZZO)});
        ui->SG_LIBRI->setRowCount(m_contatore + 1);
        ++m_contatore;
    } else {
        NOTIFICA().information(QStringLiteral("Libro già inserito"));
    }
    for (QLineEdit *box : {ui->E_CODVESP, ui->E_ISBN, ui->E_CODINTERNO, ui->E_TITOLO})
        box->clear();
}

void TFRM_CLASSE::InserimentoArticoloClick()
{
    int nuovo = 0;
    {
        TFRM_01_SCHEDA scheda(this);
        scheda.APRI_ARTICOLO(0, 0);
        scheda.exec();
        nuovo = scheda.ARTICOLO.CODICE;
    }
    if (nuovo <= 0)
        return; // nothing saved: no search
    m_nuovoTitolo = nuovo;
    ESEGUI_PROTETTO([this, nuovo] {
        CERCA_ARTICOLOClick();
        // The new title's row, wherever the boxes put it among the results.
        for (int r = 0; r < m_trovati.size(); ++r)
            if (m_trovati[r].CODICE == nuovo) {
                ui->GRIGLIA_ELENCO->setFocus();
                ui->GRIGLIA_ELENCO->setCurrentCell(r, 1);
                GRIGLIA_ELENCODblClick();
                return;
            }
    });
}

void TFRM_CLASSE::SG_LIBRIDblClick()
{
    const int r = ui->SG_LIBRI->currentRow();
    QTableWidgetItem *stato = r >= 0 ? ui->SG_LIBRI->item(r, ColStato) : nullptr;
    if (!stato)
        return;
    const QString lettera = stato->text();
    if (lettera == QLatin1String("A"))
        stato->setText(QStringLiteral("S"));
    else if (lettera == QLatin1String("S"))
        stato->setText(QStringLiteral("F"));
    else if (lettera == QLatin1String("F"))
        stato->setText(QStringLiteral("A"));
    coloraRiga(r);
}

void TFRM_CLASSE::SG_LIBRIKeyUp(int tasto)
{
    if (tasto != Qt::Key_Delete)
        return;
    if (!NOTIFICA().confirm(QStringLiteral("Vuoi Eminiare ora l'elemento ?")))
        return;
    // The last title stays: the grid never goes below one row.
    const int r = ui->SG_LIBRI->currentRow();
    if (ui->SG_LIBRI->rowCount() > 1 && r >= 0) {
        ui->SG_LIBRI->removeRow(r);
        --m_contatore;
    }
}

void TFRM_CLASSE::apriArticolo(int codice)
{
    if (codice <= 0)
        return;
    TFRM_01_SCHEDA scheda(this);
    if (scheda.APRI_ARTICOLO(codice, 1))
        scheda.exec();
}

void TFRM_CLASSE::SchedaLibro1Click()
{
    const int r = ui->SG_LIBRI->currentRow();
    const QTableWidgetItem *it = r >= 0 ? ui->SG_LIBRI->item(r, ColLibro) : nullptr;
    if (it)
        ESEGUI_PROTETTO([this, it] { apriArticolo(it->text().toInt()); });
}

void TFRM_CLASSE::SchedaLibro2Click()
{
    const int r = ui->GRIGLIA_ELENCO->currentRow();
    if (r >= 0 && r < m_trovati.size())
        ESEGUI_PROTETTO([this, r] { apriArticolo(m_trovati[r].CODICE); });
}

void TFRM_CLASSE::SituazionePrenotClassi1Click()
{
    const int r = ui->SG_LIBRI->currentRow();
    const QTableWidgetItem *it = r >= 0 ? ui->SG_LIBRI->item(r, ColLibro) : nullptr;
    if (it && !it->text().isEmpty() && apriSituazione())
        ESEGUI_PROTETTO([it] { apriSituazione()(it->text().toInt()); });
}

void TFRM_CLASSE::InserimentoNOTAinlista1Click()
{
    if (ui->PANNELLO_NOTA->isVisible()) {
        ui->PANNELLO_NOTA->hide();
        return;
    }
    const int r = ui->SG_LIBRI->currentRow();
    const QTableWidgetItem *nota = r >= 0 ? ui->SG_LIBRI->item(r, ColNota) : nullptr;
    ui->E_NOTA->setText(nota ? nota->text() : QString());
    ui->PANNELLO_NOTA->show();
    ui->E_NOTA->setFocus();
}

void TFRM_CLASSE::abcPicSpeedBtn6Click()
{
    const int r = ui->SG_LIBRI->currentRow();
    if (r >= 0 && ui->SG_LIBRI->item(r, ColLibro)) {
        ui->SG_LIBRI->item(r, ColNota)->setText(ui->E_NOTA->text());
    }
    ui->PANNELLO_NOTA->hide();
}

void TFRM_CLASSE::abcPicSpeedBtn2Click()
{
    ui->PANNELLO_NOTA->hide();
}

void TFRM_CLASSE::EtichettaDblClick()
{
    ESEGUI_PROTETTO([this] {
        riempiCombo(ui->DBC_SCUOLA, ELENCO_SCUOLE_CLASSE(archivio()), m_classe.SCUOLA);
        ui->DBC_SCUOLA->show();
    });
}

void TFRM_CLASSE::PSB_ALUNNIClick()
{
    TFRM_COMPOS_CLASSE componenti(this);
    componenti.CODICE_CLASSE = m_classe.CODICE;
    componenti.exec();
}

void TFRM_CLASSE::psb_DistribuisciClick()
{
    // The class is always being edited here: saving it writes the list the pupils reserve
    // and closes the card once the command ends.
    const QList<int> adottati = [this] {
        QList<int> libri;
        for (const RIGA_LISTA &r : righeLista())
            if (r.A == 0)
                libri << r.LIBRO;
        return libri;
    }();
    if (!raccogliClasse())
        return;
    DATI_CLASSE dati = m_classe;
    if (!ESEGUI_PROTETTO([&] { SALVA_CLASSE(archivio(), dati, righeLista(), m_lette); }))
        return;
    m_classe = dati;
    CODICE_CLASSE = dati.CODICE;

    ESITO_DISTRIBUZIONE esito;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool eseguita = ESEGUI_PROTETTO(
        [&] { esito = DISTRIBUISCI_ALUNNI(archivio(), CODICE_CLASSE, NOME_SCUOLA, adottati); });
    QApplication::restoreOverrideCursor();
    if (eseguita) {
        if (!esito.eseguita) {
            NOTIFICA().information(QStringLiteral(
                " Il numero degli allievi è pari o superiore a quello che si vuole generare. "));
        } else {
            QString testo = QStringLiteral(" Termine Elaborazione ");
            if (esito.nonInserite > 0)
                testo +=
                    QStringLiteral("\nPrenotazioni non inserite : ") + QString::number(esito.nonInserite);
            NOTIFICA().information(testo);
        }
    }
    accept();
}

bool TFRM_CLASSE::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (oggetto == ui->SG_LIBRI && evento->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(evento)->key() == Qt::Key_Delete) {
        SG_LIBRIKeyUp(Qt::Key_Delete);
        return true;
    }
    if (oggetto == ui->Etichetta && evento->type() == QEvent::MouseButtonDblClick) {
        EtichettaDblClick();
        return true;
    }
    return QDialog::eventFilter(oggetto, evento);
}

int APRI_CLASSE(int codiceClasse, int modo, int codiceScuola, const QString &nomeScuola, QWidget *parent)
{
    TFRM_CLASSE card(parent ? parent : QApplication::activeWindow());
    card.MODO = modo;
    card.CODICE_CLASSE = codiceClasse;
    card.CODICE_SCUOLA = codiceScuola;
    card.NOME_SCUOLA = nomeScuola;
    db::Database &db = archivio();
    if (card.CODICE_SCUOLA == 0 && modo == 1) {
        DATI_CLASSE classe;
        if (CARICA_CLASSE(db, codiceClasse, classe))
            card.CODICE_SCUOLA = classe.SCUOLA;
    }
    if (card.NOME_SCUOLA.isEmpty())
        card.NOME_SCUOLA = NOME_SCUOLA_CLASSE(db, card.CODICE_SCUOLA);
    card.exec();
    return card.CODICE_CLASSE;
}
