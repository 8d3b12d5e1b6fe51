#pragma once
// What the update page's GUI tests share: the shared box recorder, the text of a grid cell by
// its 1-based row, and a look at the page during a run.
#include "pages/update/TXeUpdateFrame.h"
#include "gui/GuiText.h"
#include "tests/support/BoxRecorder.h"

#include <QTableWidget>
#include <QTimer>

#include <functional>

#include <string>
#include <vector>

inline std::string GridCell(const TXeUpdateFrame& page, int row, int column) {
    QTableWidgetItem* item = page.Grid_Printer->item(row - 1, column);
    return item ? FromQ(item->text()) : std::string("<none>");
}

// Runs fn at every polling pass of the run that the click starts: the page processes window
// events only while it polls, so fn runs only inside the run.
inline void DuringRun(const std::function<void()>& click, const std::function<void()>& fn) {
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, fn);
    timer.start(0);
    click();
    timer.stop();
}
