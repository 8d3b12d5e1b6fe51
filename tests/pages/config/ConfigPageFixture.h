#pragma once
// What the configuration page tests share: the application object, the shared box recorder,
// and reading a control's state by its name so tables can say what a reply should leave behind.
#include "pages/config/TXeConfigFrame.h"
#include "gui/GuiText.h"
#include "tests/support/BoxRecorder.h"
#include "tests/support/TestApplication.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include <map>
#include <vector>
#include <string>

inline QApplication& TestApp() { return testsupport::TestApplication("config_page_tests"); }

// A combo's selected text ("<none>" without a selection), a spin edit's value, a box's tick.
inline std::string ControlState(const TXeConfigFrame& frame, const std::string& name) {
    const QString objectName = QString::fromStdString(name);
    if (auto* combo = frame.findChild<QComboBox*>(objectName))
        return combo->currentIndex() < 0 ? "<none>" : FromQ(combo->currentText());
    if (auto* spin = frame.findChild<QSpinBox*>(objectName)) return std::to_string(spin->value());
    if (auto* box = frame.findChild<QCheckBox*>(objectName)) return box->isChecked() ? "ticked" : "unticked";
    return "<no control " + name + ">";
}

using ControlStates = std::map<std::string, std::string>;

inline ControlStates StatesOf(const TXeConfigFrame& frame, const ControlStates& expected) {
    ControlStates actual;
    for (const auto& [name, value] : expected) actual[name] = ControlState(frame, name);
    return actual;
}
