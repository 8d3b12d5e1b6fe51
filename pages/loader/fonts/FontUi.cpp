#include "pages/loader/fonts/FontUi.h"

#include "platform/CodePage.h"

#include <QDialog>
#include <QFontDialog>
#include <QRadioButton>

#include <cmath>
#include <stdexcept>

namespace fonts {

namespace {
TModalHook g_modalHook;
TFontDialogHook g_fontHook;
}  // namespace

int RunModal(QDialog& dialog) {
    if (g_modalHook) return g_modalHook(dialog);
    return dialog.exec();
}

void SetModalHook(TModalHook hook) { g_modalHook = std::move(hook); }

QRadioButton* NewRadio(QWidget* parent, const char* name, const char* caption, int left, int top, int width) {
    auto* r = new QRadioButton(caption, parent);
    r->setObjectName(name);
    r->setGeometry(left, top, width, 24);
    return r;
}

bool RunFontDialog(QFontDialog& dialog, TFontChoice& choice) {
    if (g_fontHook) return g_fontHook(dialog, choice);
    if (dialog.exec() != QDialog::Accepted) return false;
    const QFont f = dialog.selectedFont();
    choice.family = f.family().toStdString();
    choice.style = f.styleName().toStdString();
    if (choice.style.empty()) {
        const bool bold = f.weight() >= QFont::Bold;
        choice.style = bold && f.italic() ? "Bold Italic" : bold ? "Bold" : f.italic() ? "Italic" : "";
    }
    // A size in points at the screen's 96 pixels per inch, as a character height in pixels.
    choice.pixelHeight = f.pixelSize() > 0 ? f.pixelSize() : int(std::lround(f.pointSizeF() * 96.0 / 72.0));
    return true;
}

void SetFontDialogHook(TFontDialogHook hook) { g_fontHook = std::move(hook); }

platform::FontFace FaceOfChoice(const TFontChoice& choice) {
    auto face = platform::FindFont(choice.family, choice.style);
    if (!face) {
        std::string name = choice.family;
        if (!choice.style.empty()) name += " " + choice.style;
        throw std::runtime_error("The font \"" + platform::FromUtf8(name, platform::GuiCodePage()) + "\" is not installed");
    }
    return *face;
}

}  // namespace fonts
