/*
 * Builds Qt's own file dialogs that tell files from folders by name and suffix only, through an
 * icon provider that never opens a listed file. Each chooser makes a dialog, passes it through
 * prepare, sets its mode and runs it modally through chosen, which returns the first selected path
 * or an empty string.
 */
#include "platform/dialogs/file_dialogs.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QStyle>

namespace dialogs
{
namespace
{

class NameOnlyIconProvider : public QAbstractFileIconProvider
{
  public:
    QIcon icon(IconType type) const override
    {
        return QApplication::style()->standardIcon(type == File ? QStyle::SP_FileIcon : QStyle::SP_DirIcon);
    }

    QIcon icon(const QFileInfo &info) const override { return icon(info.isDir() ? Folder : File); }

    QString type(const QFileInfo &info) const override
    {
        if (info.isDir())
            return QStringLiteral("Cartella");
        const QString suffix = info.suffix();
        // For example, "report.pdf" gives "File PDF" and "Makefile" gives plain "File".
        return suffix.isEmpty() ? QStringLiteral("File") : QStringLiteral("File ") + suffix.toUpper();
    }
};

QString chosen(QFileDialog &dialog)
{
    // A cancelled dialog and an empty selection both give an empty QString.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

void prepare(QFileDialog &dialog)
{
    // Static because the dialog keeps only a pointer, so the provider must outlive every dialog;
    // one instance serves them all.
    static NameOnlyIconProvider provider;
    // The icon provider applies only to Qt's own dialog, not the platform's native one.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&provider);
}

QString openFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    QFileDialog dialog(parent, caption, dir, filter);
    prepare(dialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return chosen(dialog);
}

QString saveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    QFileDialog dialog(parent, caption, dir, filter);
    prepare(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    return chosen(dialog);
}

QString existingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    QFileDialog dialog(parent, caption, dir);
    prepare(dialog);
    dialog.setFileMode(QFileDialog::Directory);
    // Without this option, files would be listed beside folders.
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return chosen(dialog);
}

} // namespace dialogs
