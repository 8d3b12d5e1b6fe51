#pragma once
// What the font builders' dialogs share: the modal run that tests answer in place of the
// user, and the font chosen in a font dialog, found among the installed fonts.
#include "platform/Fonts.h"

#include <functional>
#include <string>

class QDialog;
class QFont;
class QFontDialog;
class QString;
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
    std::string family;     // as the dialog lists it: may carry a foundry or be an alias
    std::string style;      // empty: the face that weight, italic and width select
    int pixelHeight = 0;    // em height in pixels
    int weight = 0;         // OpenType weight; 0: regular
    bool italic = false;
    int width = 0;          // percent of normal; 0: normal
};

// The choice a font from the dialog stands for (sizes in points at 96 pixels per inch).
TFontChoice ChoiceOfFont(const QFont& font);

// The family name the font dialogs list for an installed face (with the toolkit's foundry
// suffix where it lists the family once per foundry); the face's family when none is listed.
QString DialogFamilyOf(const platform::FontFace& face);

// Sets the dialog to the family at the pixel size; a family that is not installed is replaced by
// the face fontconfig matches for it, as the dialog lists that face.
void SetDialogStartFont(QFontDialog& dialog, const std::string& family, int pixels);

// Limits the dialog's family list to the families whose face covers the language (fontconfig
// coverage), and to fixed- or dual-pitch ones when asked; keeps that when the user changes the
// dialog's writing system. The dialog's current family stays selected when it is still listed.
void RestrictFontDialog(QFontDialog& dialog, const std::string& language, bool fixedPitchOnly);

// Runs the font dialog; false when the user cancelled. The hook answers in place of the dialog.
bool RunFontDialog(QFontDialog& dialog, TFontChoice& choice);
using TFontDialogHook = std::function<bool(QFontDialog& dialog, TFontChoice& choice)>;
void SetFontDialogHook(TFontDialogHook hook);

// The installed face of the choice, resolved through fontconfig (foundry suffix, a family's
// other names, generic aliases); throws std::runtime_error when it is not installed (no other
// family is taken in its place).
platform::FontFace FaceOfChoice(const TFontChoice& choice);

}  // namespace fonts
