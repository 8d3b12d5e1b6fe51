/*
 * Builds a fixed-size dialog with five radio buttons spaced 24 pixels apart, one for each kind of
 * font download, and OK and Cancel buttons. OK accepts and Cancel rejects; neither changes which
 * button is checked.
 */
#include "pages/loader/fonts/TSelectFontTypeForm.h"

#include "pages/loader/fonts/FontUi.h"

#include <QPushButton>
#include <QRadioButton>

TSelectFontTypeForm::TSelectFontTypeForm(QWidget* owner) : QDialog(owner) {
    setObjectName("SelectFontTypeForm");
    setWindowTitle("Select Download Font Type");
    setFixedSize(351, 171);
    auto radio = [this](const char* name, const char* caption, int top) {
        return fonts::NewRadio(this, name, caption, 24, top, 300);
    };
    RBtn_SoftFont = radio("RBtn_SoftFont", "Soft Font", 12);
    RBtn_AsianFont = radio("RBtn_AsianFont", "Asian Font", 36);
    RBtn_TTF = radio("RBtn_TTF", "True Type Font (TTF)", 60);
    RBtn_TTFFile = radio("RBtn_TTFFile", "True Type Font (TTF) from file", 84);
    RBtn_TTFTable = radio("RBtn_TTFTable", "TTF Table", 108);
    // The radios share one parent, so Qt keeps them exclusive, and checking Soft Font here means
    // one kind is always chosen.
    RBtn_SoftFont->setChecked(true);
    Btn_OK = new QPushButton("OK", this);
    Btn_OK->setObjectName("Btn_OK");
    Btn_OK->setGeometry(88, 136, 80, 28);
    // Enter presses OK.
    Btn_OK->setDefault(true);
    Btn_Cancel = new QPushButton("Cancel", this);
    Btn_Cancel->setObjectName("Btn_Cancel");
    Btn_Cancel->setGeometry(184, 136, 80, 28);
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}
