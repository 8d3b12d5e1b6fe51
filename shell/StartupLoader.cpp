// MorvinLoader's start-up: the loader page with both of its tabs, and the first USB printer that
// answers connected.
#include "shell/Startup.h"

#include "pages/loader/TXeLoaderFrame.h"
#include "shell/TMainForm.h"

#include <QTabWidget>

void TMainForm::RunLoaderBlock() {
    mi_Customize->setVisible(false);
    mi_File->setVisible(false);
    LoaderFrame->show();
    if (QTabWidget* tabs = LoaderFrame->PageCtrl_Main) {
        for (QWidget* tab : {LoaderFrame->Tab_FileManage, LoaderFrame->Tab_Download})
            if (tab && tabs->indexOf(tab) >= 0) tabs->setTabVisible(tabs->indexOf(tab), true);
    }
    setWindowTitle(windowTitle().replace(kDesignWindowCaption, "MorvinLoader"));
    SetClientSize(840, 520);
    BuildLanguageMenu();
    AutoConnectUsb();
}
