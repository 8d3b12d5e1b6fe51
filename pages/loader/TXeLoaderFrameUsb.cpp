// The loader page's USB flash drive target. Until the drive target is built, "File in USB
// Flash Drive " stays disabled and these do nothing.
#include "pages/loader/TXeLoaderFrame.h"

#include <QRadioButton>

void TXeLoaderFrame::InitUsbTarget() { RBtn_ByUSB->setEnabled(false); }

void TXeLoaderFrame::RefreshUsbDriveView() {}

void TXeLoaderFrame::DeleteSelectedUsbFile() {}

void TXeLoaderFrame::DeleteAllUsbFiles() {}

void TXeLoaderFrame::CreateUsbFolderLayout() {}

void TXeLoaderFrame::WriteEntryToUsb(int) {}
