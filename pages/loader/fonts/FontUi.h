#pragma once
// What the font builders' dialogs share: the modal run that tests answer in place of the
// user, and the font chosen in a font dialog, found among the installed fonts.
#include "platform/Fonts.h"

#include <functional>
#include <string>

class QDialog;
class QFontDialog;
class QRadioButton;
class QWidget;

namespace fonts {

// Shows the dialog modally and returns its result (QDialog::Accepted or Rejected), or lets the
// hook answer: it may set the dialog's controls and returns the result.
int RunModal(QDialog& dialog);
using TModalHook = std::function<int(QDialog& dialog)>;
void SetModalHook(TModalHook hook);

// A radio button with its component name, caption and place.
QRadioButton* NewRadio(QWidget* parent, const char* name, const char* caption, int left, int top, int width);

// A font chosen in a font dialog (UTF-8 names as the font list has them).
struct TFontChoice {
    std::string family;
    std::string style;      // empty: the family's regular face
    int pixelHeight = 0;    // em height in pixels
};

// Runs the font dialog; false when the user cancelled. The hook answers in place of the dialog.
bool RunFontDialog(QFontDialog& dialog, TFontChoice& choice);
using TFontDialogHook = std::function<bool(QFontDialog& dialog, TFontChoice& choice)>;
void SetFontDialogHook(TFontDialogHook hook);

// The installed face of the choice; throws std::runtime_error when it is not installed (no
// other font is taken in its place).
platform::FontFace FaceOfChoice(const TFontChoice& choice);

}  // namespace fonts
