/*
 * Builds a fixed-size dialog by hand: a "Font Name" label, a non-editable combo beside it, and OK
 * and Cancel buttons. Callers run it modally and read the combo's choice only after it is
 * accepted.
 */
#include "pages/loader/TfrmInputTTFontName.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

TfrmInputTTFontName::TfrmInputTTFontName(QWidget* owner) : QDialog(owner) {
    setObjectName("frmInputTTFontName");
    setWindowTitle("Select Font Name");
    setFixedSize(379, 112);
    lbLabel = new QLabel("Font Name", this);
    lbLabel->setObjectName("lbLabel");
    lbLabel->setGeometry(16, 20, 90, 22);
    Cbo_FontNameList = new QComboBox(this);
    Cbo_FontNameList->setObjectName("Cbo_FontNameList");
    Cbo_FontNameList->setEditable(false);
    Cbo_FontNameList->setGeometry(112, 18, 250, 24);
    BitBtn_OK = new QPushButton("OK", this);
    BitBtn_OK->setObjectName("BitBtn_OK");
    BitBtn_OK->setGeometry(180, 70, 85, 28);
    BitBtn_Cancel = new QPushButton("Cancel", this);
    BitBtn_Cancel->setObjectName("BitBtn_Cancel");
    BitBtn_Cancel->setGeometry(277, 70, 85, 28);
    // The buttons set the dialog result directly, and nothing checks the combo first, so an empty
    // list can still be accepted.
    connect(BitBtn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}
