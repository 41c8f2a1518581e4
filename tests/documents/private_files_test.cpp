// The files the document editor keeps while a document is typed (the work file of its lines, the
// notes of its rows) are private from their creation under the usual umask 022: the owner's
// only, or the group's too in a folder a group shares; a note file an older version left
// readable is made private before it is written again.

#include "core/base/settings.h"
#include "documents/editor/line_notes.h"
#include "documents/editor/work_file.h"

#include "support/test_main.h"

#include <QTemporaryDir>

#include <sys/stat.h>

namespace
{

using namespace documenti;

int modo(const QString &file)
{
    struct stat st {
    };
    EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0) << file.toStdString();
    return int(st.st_mode & 0777);
}

class FilePrivati : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_umask = ::umask(022);
        m_impostazioni = IMPOSTAZIONI;
        IMPOSTAZIONI.SENTIERO_LOG = m_cartella.path();
        IMPOSTAZIONI.UTENTE_CORRENTE = QStringLiteral("mario");
    }
    void TearDown() override
    {
        IMPOSTAZIONI = m_impostazioni;
        ::umask(m_umask);
    }
    QTemporaryDir m_cartella;

  private:
    mode_t m_umask = 0;
    ZUP_Setting m_impostazioni;
};

TEST_F(FilePrivati, FileDiLavoroENoteDelleRighe)
{
    for (const int cartella : {0700, 0770}) {
        SCOPED_TRACE(cartella);
        ASSERT_EQ(::chmod(QFile::encodeName(m_cartella.path()).constData(), mode_t(cartella)), 0);
        const int atteso = cartella == 0770 ? 0660 : 0600;
        const QString codice = cartella == 0770 ? QStringLiteral("0001") : QStringLiteral("0000");

        RIGA_FILE_LAVORO r;
        r.setArticolo(5);
        r.setDescrizione(QStringLiteral("Dizionario"));
        SCRIVI_RECORD_FILE_LAVORO(r, false, codice);
        EXPECT_EQ(modo(NOME_FILE_LAVORO(codice)), atteso);

        const NoteRighe note(codice);
        note.scrivi(1, QStringLiteral("consegnare a Mario Rossi"));
        EXPECT_EQ(modo(note.nomeFile(1)), atteso);
        EXPECT_EQ(note.leggi(1), QStringLiteral("consegnare a Mario Rossi"));

        // A note file left readable by everyone, written again.
        QFile vecchia(note.nomeFile(2));
        ASSERT_TRUE(vecchia.open(QIODevice::WriteOnly));
        vecchia.close();
        ASSERT_EQ(::chmod(QFile::encodeName(vecchia.fileName()).constData(), 0644), 0);
        note.scrivi(2, QStringLiteral("altra nota"));
        EXPECT_EQ(modo(note.nomeFile(2)), atteso);
    }
}

} // namespace
