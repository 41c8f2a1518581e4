#include "core/base/file_modes.h"

#include "platform/files/safe_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

void PROTEGGI_ARCHIVIO(const QString &file)
{
    // An empty file found at the name is narrowed (unless an archive of this process uses it).
    if (files::createArchive(file))
        files::protect(file);
}

bool CREA_CARTELLA_PRIVATA(const QString &cartella)
{
    const QString assoluta = QFileInfo(cartella).absoluteFilePath();
    // The folders missing, from the outermost, are made 0700.
    QStringList mancanti;
    for (QString c = assoluta; !c.isEmpty() && !QFileInfo::exists(c); c = QFileInfo(c).absolutePath()) {
        mancanti.prepend(c);
        if (QFileInfo(c).absolutePath() == c)
            break;
    }
    for (const QString &c : std::as_const(mancanti))
        if (::mkdir(QFile::encodeName(c).constData(), 0700) != 0 && !QFileInfo(c).isDir())
            return false;
    return QFileInfo(assoluta).isDir();
}
