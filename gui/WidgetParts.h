#pragma once
// Controls built with their component name as object name, as every page and dialog needs them.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>

namespace widgets {

inline QComboBox* MakeCombo(QWidget* parent, const char* name, const QStringList& items) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems(items);
    return combo;
}

inline QSpinBox* MakeSpin(QWidget* parent, const char* name, int minimum, int maximum) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(minimum, maximum);
    return spin;
}

inline QLabel* MakeLabel(QWidget* parent, const char* name, const char* caption) {
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

inline QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption) {
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(name);
    return button;
}

inline QWidget* MakeTab(QTabWidget* tabs, const char* name, const char* caption) {
    auto* tab = new QWidget;
    tab->setObjectName(name);
    tabs->addTab(tab, QString::fromLatin1(caption));
    return tab;
}

}  // namespace widgets
