#include "core/base/file_modes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

bool cartellaDiGruppo(const QString &cartella, gid_t *gruppo = nullptr)
{
    struct stat st {
    };
    if (::stat(QFile::encodeName(cartella).constData(), &st) != 0)
        return false;
    if (gruppo)
        *gruppo = st.st_gid;
    return (st.st_mode & S_IWGRP) != 0;
}

} // namespace

int MODO_FILE_DATI(const QString &cartella)
{
    return cartellaDiGruppo(cartella) ? 0660 : 0600;
}

bool PROTEGGI_FILE_DATI(const QString &file)
{
    const QString cartella = QFileInfo(file).absolutePath();
    gid_t gruppo = 0;
    const bool condivisa = cartellaDiGruppo(cartella, &gruppo);
    const QByteArray nome = QFile::encodeName(file);
    // The folder's group, when the user belongs to it (else the file keeps its group).
    if (condivisa && ::chown(nome.constData(), static_cast<uid_t>(-1), gruppo) != 0) {
    }
    return ::chmod(nome.constData(), condivisa ? 0660 : 0600) == 0;
}

bool APRI_FILE_DATI(QFile &file, QIODevice::OpenMode modo)
{
    QFileDevice::Permissions privato = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (MODO_FILE_DATI(QFileInfo(file.fileName()).absolutePath()) == 0660)
        privato |= QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    if (!file.open(modo, privato))
        return false;
    if (!PROTEGGI_FILE_DATI(file.fileName())) {
        file.close();
        return false;
    }
    return true;
}

bool CREA_FILE_DATI(const QString &file)
{
    QFile f(file);
    return APRI_FILE_DATI(f, QIODevice::WriteOnly | QIODevice::Truncate);
}

void PROTEGGI_ARCHIVIO(const QString &file)
{
    for (const char *suffisso : {"", "-wal", "-shm", "-journal"}) {
        const QString f = file + QLatin1String(suffisso);
        if (QFileInfo::exists(f))
            PROTEGGI_FILE_DATI(f);
    }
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
