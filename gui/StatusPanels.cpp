/*
 * Builds the status bar from one width per panel, as one sunken plain-text label per panel. texts_
 * and labels_ run in parallel, and PanelCount comes from texts_. Each write stores the bytes in
 * texts_ and shows them converted in the label, so reads give back exactly what was written. An
 * index outside the panel range is ignored on write and yields an empty text or null on read.
 */
#include "gui/StatusPanels.h"

#include "gui/GuiText.h"

#include <QLabel>

TStatusPanels::TStatusPanels(const std::vector<int>& widths, QWidget* parent) : QStatusBar(parent) {
    for (size_t i = 0; i < widths.size(); ++i) {
        auto* label = new QLabel(this);
        // Object names run Panel0, Panel1 and on, matching the index the accessors take.
        label->setObjectName(QStringLiteral("Panel%1").arg(i));
        label->setTextFormat(Qt::PlainText);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        const bool last = i + 1 == widths.size();
        // Only the last panel stretches (factor 1) and may grow past its width; every other panel
        // keeps its width exactly.
        if (last) {
            label->setMinimumWidth(widths[i]);
        } else {
            label->setFixedWidth(widths[i]);
        }
        addWidget(label, last ? 1 : 0);
        labels_.push_back(label);
        texts_.emplace_back();
    }
}

const std::string& TStatusPanels::PanelText(int index) const {
    // A static empty string, so the reference returned for a bad index stays valid after the call.
    static const std::string none;
    return index >= 0 && index < PanelCount() ? texts_[index] : none;
}

void TStatusPanels::SetPanelText(int index, const std::string& text) {
    if (index < 0 || index >= PanelCount()) return;
    texts_[index] = text;
    labels_[index]->setText(ToQ(text));
}

// Entries beyond the panel count are ignored; with three panels and one text, panels 1 and 2 are
// cleared.
void TStatusPanels::SetPanels(const std::vector<std::string>& texts) {
    for (int i = 0; i < PanelCount(); ++i)
        SetPanelText(i, i < static_cast<int>(texts.size()) ? texts[i] : std::string());
}

QLabel* TStatusPanels::Panel(int index) const {
    return index >= 0 && index < PanelCount() ? labels_[index] : nullptr;
}
