#pragma once
// The diagnostics page: printer status and error codes, calibration, tests and the command console.
#include <QFrame>

class TXeDoctorFrame : public QFrame {
    Q_OBJECT
public:
    explicit TXeDoctorFrame(QWidget* parent = nullptr);
};
