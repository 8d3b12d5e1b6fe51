#pragma once
// The configuration page: reads the printer's settings into its controls and writes the
// ticked ones back.
#include <QFrame>

class QComboBox;

class TXeConfigFrame : public QFrame {
    Q_OBJECT
public:
    explicit TXeConfigFrame(QWidget* parent = nullptr);

    QComboBox* Cbo_LcdLang = nullptr;
};
