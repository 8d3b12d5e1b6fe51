/*
 * Builds a fixed-size modal box with a bold version line and a product line. The main window's
 * Help handler fills in the title and version text and then runs the box modally. Two logo labels
 * and an OK button that accepts the box are also created, but all three are hidden, so the box is
 * closed with its close box. The box is centred on the primary screen's available area.
 */
#include "shell/TForm_Version.h"

#include "gui/GuiText.h"
#include "shell/ProgramEntry.h"
#include "shell/TMainForm.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

TForm_Version::TForm_Version(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName("Form_Version");
    setWindowTitle("Tabrino");
    setFixedSize(561, 85);

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(8, 10, 64, 64);
    ImgNusk = new QLabel(this);
    ImgNusk->setObjectName("ImgNusk");
    // Both logo labels take the same 64 by 64 place at the left edge.
    ImgNusk->setGeometry(8, 10, 64, 64);

    Lbl_Version = new QLabel("Tabrino ", this);
    Lbl_Version->setObjectName("Lbl_Version");
    // Plain text: the version string set later is shown as written, never read as markup.
    Lbl_Version->setTextFormat(Qt::PlainText);
    QFont big = Lbl_Version->font();
    big.setPixelSize(18);
    big.setBold(true);
    Lbl_Version->setFont(big);
    Lbl_Version->setGeometry(88, 12, 380, 26);

    Lbl_Product = new QLabel("Setup and service utility for Vorla thermal label printers", this);
    Lbl_Product->setObjectName("Lbl_Product");
    Lbl_Product->setTextFormat(Qt::PlainText);
    Lbl_Product->setGeometry(88, 46, 440, 22);

    Btn_OK = new QPushButton("OK", this);
    Btn_OK->setObjectName("Btn_OK");
    Btn_OK->setGeometry(476, 48, 75, 25);
    connect(Btn_OK, &QPushButton::clicked, this, &TForm_Version::Btn_OKClick);

    ImgNusk->hide();
    Image1->hide();
    Btn_OK->hide();

    // Centred on the screen, not on the main window.
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
}

void TForm_Version::Btn_OKClick() { accept(); }

// Help: the version box with the program's code name and version.
void TMainForm::mi_HelpClick() {
    // The code name comes from the tool this window was built for. The caption shows the name
    // alone, and the label shows the name, two spaces and AppVersion.
    const std::string codeName = ToolNames(Tool()).CodeName;
    VersionForm->setWindowTitle(ToQ(codeName));
    VersionForm->Lbl_Version->setText(ToQ(codeName + "  " + AppVersion));
    // The same box is reused on every Help click, so its texts are overwritten each time; exec
    // blocks until the box is closed.
    VersionForm->exec();
}
