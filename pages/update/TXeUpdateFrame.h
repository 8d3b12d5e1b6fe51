#pragma once
// The update page: firmware, display firmware, display graphics and command files to many printers.
#include <QFrame>

class TXeUpdateFrame : public QFrame {
    Q_OBJECT
public:
    explicit TXeUpdateFrame(QWidget* parent = nullptr);
};
