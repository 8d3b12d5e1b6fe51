// MorvinDoctor's start-up: the diagnostics page with its custom command buttons (Customize.ini)
// and its button captions from the page's texts, the Customize menu, and the first USB printer
// that answers connected.
#include "shell/Startup.h"

#include "pages/doctor/TXeDoctorFrame.h"
#include "gui/GuiText.h"
#include "shell/TMainForm.h"

#include <QPushButton>

void TMainForm::RunDoctorBlock() {
    mi_File->setVisible(false);
    mi_Customize->setVisible(true);
    LoadCustomButtons(false);
    DoctorFrame->show();
    setWindowTitle(windowTitle().replace(kDesignWindowCaption, "MorvinDoctor"));
    SetClientSize(ClientWidth(), 472);
    DoctorFrame->Btn_Buzzer->setText(ToQ(DoctorFrame->BuzzerCaption));
    DoctorFrame->Btn_Dump->setText(ToQ(DoctorFrame->DumpCaption + DoctorFrame->DumpSuffix));
    BuildLanguageMenu();
    AutoConnectUsb();
}
