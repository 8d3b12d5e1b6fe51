#include "pages/config/TXeConfigFrame.h"

#include <QComboBox>

TXeConfigFrame::TXeConfigFrame(QWidget* parent) : QFrame(parent) {
    setObjectName("XeConfigFrame");
    Cbo_LcdLang = new QComboBox(this);
    Cbo_LcdLang->setObjectName("Cbo_LcdLang");
}
