/*
 * Shows the picture named by PERCORSO_FOTO and lets the user browse for another file. Each show
 * resets the pending choice m_scelto to PERCORSO_FOTO. Sfoglia replaces m_scelto and refreshes the
 * preview. Only Assegna copies m_scelto back to PERCORSO_FOTO; Annulla leaves it untouched. The
 * file chooser can be swapped for the whole process through IMPOSTA_SCELTA_FILE.
 */
#include "masterdata/forms/article_photo.h"
#include "platform/dialogs/file_dialogs.h"
#include "ui_article_photo.h"

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "masterdata/article_notes.h"
#include "platform/files/safe_files.h"
#include "platform/jpeg/jpeg.h"

#include <QPixmap>
#include <QSet>
#include <cerrno>

namespace
{
TFRM_FOTO::SceltaFile &sceltaFile()
{
    // A function-local static shared by every TFRM_FOTO. While it holds no function,
    // BT_SFOGLIAClick falls back to the standard open-file dialog.
    static TFRM_FOTO::SceltaFile scelta;
    return scelta;
}
} // namespace

void TFRM_FOTO::IMPOSTA_SCELTA_FILE(SceltaFile scelta)
{
    sceltaFile() = std::move(scelta);
}

TFRM_FOTO::TFRM_FOTO(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFRM_FOTO>())
{
    ui->setupUi(this);
    ui->IMG_FOTO->setMinimumSize(350, 240);
    ui->IMG_FOTO->setAlignment(Qt::AlignCenter);
    connect(ui->BT_SFOGLIA, &QPushButton::clicked, this, &TFRM_FOTO::BT_SFOGLIAClick);
    connect(ui->BT_ASSEGNA, &QPushButton::clicked, this, &TFRM_FOTO::BT_ASSEGNAClick);
    connect(ui->BT_ANNULLA, &QPushButton::clicked, this, &QDialog::reject);
}

TFRM_FOTO::~TFRM_FOTO() = default;

void TFRM_FOTO::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    FormActivate();
}

void TFRM_FOTO::FormActivate()
{
    // The chosen name starts as the link given, so assigning without a choice keeps it.
    m_scelto = PERCORSO_FOTO;
    ui->E_NOME_FILE->setText(PERCORSO_FOTO);
    if (!PERCORSO_FOTO.isEmpty())
        mostraFoto(PERCORSO_FOTO);
}

void TFRM_FOTO::mostraFoto(const QString &nome)
{
    const QString file = FILE_FOTO(nome);
    QString motivo;
    // The picture is read bounded to the 350x240 preview size and then scaled, keeping its aspect
    // ratio, to fit the label.
    const QImage immagine = jpeg::readPicture(file, &motivo, QSize(350, 240));
    if (!immagine.isNull()) {
        ui->IMG_FOTO->setPixmap(QPixmap::fromImage(immagine).scaled(350, 240, Qt::KeepAspectRatio));
        return;
    }
    // The window goes on without the picture; a photo that is there but cannot be shown is said once.
    ui->IMG_FOTO->clear();
    // This set is static, so it is shared by all dialogs for the life of the process. Each
    // unreadable file is warned about at most once. A file reported missing (the ENOENT reason) is
    // never warned about.
    static QSet<QString> detti;
    if (motivo != files::reason(ENOENT) && !detti.contains(file)) {
        detti.insert(file);
        NOTIFICA().warning(QStringLiteral("La foto %1 non viene mostrata: %2").arg(file, motivo));
    }
}

void TFRM_FOTO::BT_SFOGLIAClick()
{
    QString cartella = IMPOSTAZIONI.LINK_FOTO;
    // Backslashes in the configured folder become forward slashes before the folder is used as the
    // starting directory.
    cartella.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString file = sceltaFile()
                             ? sceltaFile()(this, cartella)
                             : dialogs::openFileName(this, QStringLiteral("Immagine"), cartella,
                                                     QStringLiteral("Immagini (*.jpg *.jpeg *.png *.bmp)"));
    // A cancelled choice returns empty and keeps the previous name and preview.
    if (file.isEmpty())
        return;
    // The name stored, shown and later assigned is what NOME_FOTO_SCELTA returns for the chosen
    // file, not the file path itself.
    m_scelto = NOME_FOTO_SCELTA(file);
    ui->E_NOME_FILE->setText(m_scelto);
    mostraFoto(m_scelto);
}

void TFRM_FOTO::BT_ASSEGNAClick()
{
    PERCORSO_FOTO = m_scelto;
    accept();
}
