/*
 * A child window of the main frame that frees itself when closed. It gives its descendants a
 * helper that asks for an .xlsx file name and writes a grid's model to that file with the
 * spreadsheet writer, showing the error when the write fails.
 */
#include "core/shell/child_window.h"

#include "core/base/notifier.h"
#include "platform/dialogs/file_dialogs.h"

#include <QAbstractItemView>

TFRM_QuivexChild::TFRM_QuivexChild(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TFRM_QuivexChild"));
    setWindowTitle(QStringLiteral("CONTROLLO"));
    // Closing the window frees it, so a caller must not use the pointer after the window closes.
    setAttribute(Qt::WA_DeleteOnClose);
}

bool TFRM_QuivexChild::ESPORTA_GRIGLIA_XLS(const QAbstractItemView *griglia, const QString &nomeProposto)
{
    if (!griglia || !griglia->model())
        return false;
    QString nome = dialogs::saveFileName(this, QStringLiteral("Esporta"), nomeProposto,
                                         QStringLiteral("Cartella di Excel (*.xlsx)"));
    if (nome.isEmpty())
        return false;
    // A name typed without the extension gets it added, so "elenco" becomes "elenco.xlsx";
    // "A.XLSX" is kept as it is because the check ignores case.
    if (!nome.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        nome += QStringLiteral(".xlsx");
    // a grid may list names, addresses and phones: never readable by others (the writer gives the
    // folder's mode)
    QString errore;
    if (!spreadsheet::exportModel(*griglia->model(), nome, &errore)) {
        NOTIFICA().error(errore);
        return false;
    }
    return true;
}
