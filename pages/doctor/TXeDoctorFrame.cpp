#include "pages/doctor/TXeDoctorFrame.h"

TXeDoctorFrame::TXeDoctorFrame(QWidget* parent) : QFrame(parent) { setObjectName("XeDoctorFrame"); }
