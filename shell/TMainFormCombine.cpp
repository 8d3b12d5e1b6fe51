// MorvinUpdate's "Combine": the loader page behind the update page writes its download list
// into one object-download command file, whose name the update page then sends to printers.
#include "shell/TMainForm.h"

#include "pages/loader/TXeLoaderFrame.h"
#include "pages/update/TXeUpdateFrame.h"
#include "gui/FileDialogs.h"
#include "gui/GuiText.h"

#include <QFileDialog>
#include <QLineEdit>

void TMainForm::Btn_CombineClick(QObject*) {
    if (TXeLoaderFrame::DownloadTypes.empty()) return;
    QFileDialog& dialog = *LoaderFrame->mSaveDialog;
    SetDialogFileName(dialog, "ObjectDownload");
    SetDialogFilter(dialog, "Cmd (*.cmd)|*.cmd");
    // ".cmd" is appended to whatever name is chosen, so a question about overwriting the
    // chosen name would be about another file than the one written.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    std::string chosen;
    if (!RunFileDialog(dialog, chosen)) return;
    const std::string file = chosen + ".cmd";
    LoaderFrame->WriteDownloadListToFile(file);
    UpdateFrame->Ed_ObjDownload->setText(FileNameToQ(file));
    LoaderFrame->lower();
}
