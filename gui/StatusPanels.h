#pragma once
// The main window's status bar: a row of fixed-width panels whose texts are the record of
// what the window shows as connected. Texts are kept as 8-bit bytes, exactly as written, so
// comparing a panel with a printer name read back later is byte-exact.
#include <QStatusBar>

#include <string>
#include <vector>

class QLabel;

class TStatusPanels : public QStatusBar {
    Q_OBJECT
public:
    // widths: one entry per panel; the last panel also takes any room left over.
    TStatusPanels(const std::vector<int>& widths, QWidget* parent);

    int PanelCount() const { return static_cast<int>(texts_.size()); }
    const std::string& PanelText(int index) const;
    void SetPanelText(int index, const std::string& text);
    // Sets all panels at once; missing entries become empty.
    void SetPanels(const std::vector<std::string>& texts);
    QLabel* Panel(int index) const;

private:
    std::vector<std::string> texts_;
    std::vector<QLabel*> labels_;
};
