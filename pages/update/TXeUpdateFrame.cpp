#include "pages/update/TXeUpdateFrame.h"

TXeUpdateFrame::TXeUpdateFrame(QWidget* parent) : QFrame(parent) { setObjectName("XeUpdateFrame"); }
