#include "pages/loader/TXeLoaderFrame.h"

TXeLoaderFrame::TXeLoaderFrame(QWidget* parent) : QFrame(parent) { setObjectName("XeLoaderFrame"); }
