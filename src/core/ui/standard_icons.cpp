/*
 * Maps the index of an image-list picture to a style standard icon. figureStandard returns the
 * icons in array order, so list entry i is kFigure[i].
 */
#include "core/ui/standard_icons.h"

#include <QApplication>
#include <QStyle>

namespace
{

// The pictures of the image lists, by index: 23 is the folder, 31 the save button.
constexpr QStyle::StandardPixmap kFigure[] = {
    QStyle::SP_DialogCancelButton,
    QStyle::SP_DialogOkButton,
    QStyle::SP_DialogSaveButton,
    QStyle::SP_DirOpenIcon,
    QStyle::SP_FileIcon,
    QStyle::SP_FileDialogNewFolder,
    QStyle::SP_TrashIcon,
    QStyle::SP_BrowserReload,
    QStyle::SP_ArrowLeft,
    QStyle::SP_ArrowRight,
    QStyle::SP_ArrowUp,
    QStyle::SP_ArrowDown,
    QStyle::SP_MediaSeekBackward,
    QStyle::SP_MediaSeekForward,
    QStyle::SP_FileDialogDetailedView,
    QStyle::SP_FileDialogListView,
    QStyle::SP_FileDialogInfoView,
    QStyle::SP_ComputerIcon,
    QStyle::SP_DriveHDIcon,
    QStyle::SP_DriveNetIcon,
    QStyle::SP_MessageBoxInformation,
    QStyle::SP_MessageBoxWarning,
    QStyle::SP_MessageBoxQuestion,
    QStyle::SP_DirOpenIcon,
    QStyle::SP_DialogApplyButton,
    QStyle::SP_DialogCloseButton,
    QStyle::SP_DialogResetButton,
    QStyle::SP_DialogHelpButton,
    QStyle::SP_DialogYesButton,
    QStyle::SP_DialogNoButton,
    QStyle::SP_FileDialogContentsView,
    QStyle::SP_DialogSaveButton,
    QStyle::SP_DialogOpenButton,
    QStyle::SP_DialogDiscardButton,
    QStyle::SP_BrowserStop,
    QStyle::SP_FileLinkIcon,
    QStyle::SP_DirHomeIcon,
    QStyle::SP_DesktopIcon,
    QStyle::SP_MediaPlay,
    QStyle::SP_MediaStop,
};

} // namespace

QList<QIcon> figureStandard()
{
    QList<QIcon> lista;
    // The style exists only in a widget application, so without one the list stays empty.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return lista;
    // Each entry is appended in order, so duplicated pixmaps give the same picture at both
    // indices.
    for (QStyle::StandardPixmap p : kFigure)
        lista << QApplication::style()->standardIcon(p);
    return lista;
}
