#pragma once
// The loader page: the printer's memory directory and the downloads of labels, graphics, fonts and files.
#include <QFrame>

class TXeLoaderFrame : public QFrame {
    Q_OBJECT
public:
    explicit TXeLoaderFrame(QWidget* parent = nullptr);
};
