#pragma once
// Small pieces the configuration page's sources share: text trimming, combo selection and
// the construction of its controls.
#include "printer/TextTrim.h"
#include "gui/GuiText.h"
#include "gui/WidgetParts.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>

#include <string>

namespace configpage {

// Selects item n, or nothing when n names no item.
inline void SelectIndex(QComboBox* combo, int n) { combo->setCurrentIndex(n >= 0 && n < combo->count() ? n : -1); }

// The selected item's text, empty without a selection.
inline std::string ItemText(const QComboBox* combo) {
    return combo->currentIndex() < 0 ? std::string() : FromQ(combo->currentText());
}

// A spin edit's value as the class library's spin edit gives it: its text as an integer, or
// its minimum (which the field then shows) when the text is none.
inline int SpinValue(QSpinBox* spin) {
    bool ok = false;
    const int value = spin->cleanText().toInt(&ok);
    if (!ok) {
        spin->setValue(spin->minimum());
        return spin->minimum();
    }
    return value < spin->minimum() ? spin->minimum() : value > spin->maximum() ? spin->maximum() : value;
}

using widgets::MakeButton;
using widgets::MakeCombo;
using widgets::MakeEdit;
using widgets::MakeEditable;
using widgets::MakeLabel;
using widgets::MakeSpin;
using widgets::MakeTab;

}  // namespace configpage
