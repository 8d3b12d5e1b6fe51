/*
 * Runs the font builders' dialogs through replaceable hooks, converts between QFont and
 * TFontChoice, and maps installed faces to the family names the QFontDialog lists. RunModal and
 * RunFontDialog call their hook when one is set and exec the dialog otherwise. A choice goes from
 * RunFontDialog through ChoiceOfFont to FaceOfChoice, which resolves it or throws.
 * RestrictFontDialog stores language and pitch as dialog properties, so the handler it connects
 * once can filter the family list again later.
 */
#include "pages/loader/fonts/FontUi.h"

#include "platform/CodePage.h"

#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QListView>
#include <QRadioButton>
#include <QStringListModel>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace fonts {

namespace {
// These hooks are process-wide: once set, they answer every later RunModal or RunFontDialog until
// an empty function is set.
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

// pixelSize is taken when the font was sized in pixels; otherwise 12 points gives lround(16.0) =
// 16 pixels.
TFontChoice ChoiceOfFont(const QFont& font) {
    TFontChoice choice;
    choice.family = font.family().toStdString();
    choice.style = font.styleName().toStdString();
    choice.weight = font.weight();
    choice.italic = font.italic();
    choice.width = font.stretch() > 0 ? font.stretch() : 0;
    // A size in points at the screen's 96 pixels per inch, as a character height in pixels.
    choice.pixelHeight = font.pixelSize() > 0 ? font.pixelSize() : int(std::lround(font.pointSizeF() * 96.0 / 72.0));
    return choice;
}

bool RunFontDialog(QFontDialog& dialog, TFontChoice& choice) {
    if (g_fontHook) return g_fontHook(dialog, choice);
    if (dialog.exec() != QDialog::Accepted) return false;
    choice = ChoiceOfFont(dialog.selectedFont());
    return true;
}

QString DialogFamilyOf(const platform::FontFace& face) {
    QString sameName;
    for (const QString& listed : QFontDatabase::families()) {
        std::string family, foundry;
        platform::SplitFoundry(listed.toStdString(), family, foundry);
        // A listed entry counts when its name without the foundry equals any of the face's names,
        // ignoring case.
        if (std::none_of(face.names.begin(), face.names.end(),
                         [&](const std::string& n) { return QString::fromStdString(n).compare(QString::fromStdString(family), Qt::CaseInsensitive) == 0; }))
            continue;
        // An entry with no foundry, or with the face's foundry, is returned at once. Otherwise the
        // first same-name entry is kept as a fallback, and with none the face's own family is
        // returned.
        if (foundry.empty() || QString::fromStdString(foundry).trimmed().compare(QString::fromStdString(face.foundry).trimmed(), Qt::CaseInsensitive) == 0)
            return listed;
        if (sameName.isEmpty()) sameName = listed;
    }
    return sameName.isEmpty() ? QString::fromStdString(face.family) : sameName;
}

void SetDialogStartFont(QFontDialog& dialog, const std::string& family, int pixels) {
    QString listed = QString::fromStdString(family);
    // MatchFont runs only for a family the dialog does not list; 16 pixels become 12.0 points.
    if (!QFontDatabase::families().contains(listed, Qt::CaseInsensitive)) {
        if (auto face = platform::MatchFont(family)) listed = DialogFamilyOf(*face);
    }
    QFont start(listed);
    start.setPointSizeF(pixels * 72.0 / 96.0);
    dialog.setCurrentFont(start);
}

namespace {

// The dialog's family list: the first of its three lists (family, style, size).
QStringListModel* FamilyModel(QFontDialog& dialog, QListView*& view) {
    // Returns null when the dialog has no direct list view or its model is not a QStringListModel;
    // FilterFamilies then leaves the list as it is.
    const auto views = dialog.findChildren<QListView*>(Qt::FindDirectChildrenOnly);
    view = views.isEmpty() ? nullptr : views.front();
    return view ? qobject_cast<QStringListModel*>(view->model()) : nullptr;
}

void FilterFamilies(QFontDialog& dialog, const std::string& language, bool fixedPitchOnly) {
    QListView* view = nullptr;
    QStringListModel* model = FamilyModel(dialog, view);
    if (!model) return;
    const QString current = dialog.currentFont().family();
    QStringList kept;
    for (const QString& family : model->stringList()) {
        platform::FontQuery query;
        query.family = family.toStdString();
        const auto face = platform::ResolveFont(query);
        // A family whose face cannot be resolved is dropped as well.
        if (!face || (fixedPitchOnly && !platform::IsFixedPitch(*face)) || !platform::FontSupportsLanguage(*face, language)) continue;
        kept << family;
    }
    model->setStringList(kept);
    const int row = int(kept.indexOf(current));
    // The previous family stays selected when kept, otherwise the first row; an empty result
    // changes no selection.
    if (!kept.isEmpty()) view->setCurrentIndex(model->index(row >= 0 ? row : 0));
}

}  // namespace

void RestrictFontDialog(QFontDialog& dialog, const std::string& language, bool fixedPitchOnly) {
    dialog.setProperty("morvinLanguage", QString::fromStdString(language));
    dialog.setProperty("morvinFixedPitch", fixedPitchOnly);
    FilterFamilies(dialog, language, fixedPitchOnly);
    // The properties are updated on every call, but the handler is connected once per dialog and
    // reads them when it runs, so it filters with the latest language and pitch.
    if (dialog.property("morvinRestricted").toBool()) return;
    dialog.setProperty("morvinRestricted", true);
    // A new writing system refills the list; filter it again after the dialog has.
    if (auto* systems = dialog.findChild<QComboBox*>())
        QObject::connect(systems, qOverload<int>(&QComboBox::activated), &dialog, [&dialog] {
            // The dialog is the connection's context, so the connection ends with the dialog
            // before the captured reference could dangle.
            FilterFamilies(dialog, dialog.property("morvinLanguage").toString().toStdString(),
                           dialog.property("morvinFixedPitch").toBool());
        });
}

void SetFontDialogHook(TFontDialogHook hook) { g_fontHook = std::move(hook); }

// pixelHeight is not part of the query; only family, style, weight, italic and width select the
// face.
platform::FontFace FaceOfChoice(const TFontChoice& choice) {
    platform::FontQuery query;
    query.family = choice.family;
    query.style = choice.style;
    query.weight = choice.weight;
    query.italic = choice.italic;
    query.width = choice.width;
    auto face = platform::ResolveFont(query);
    if (!face) {
        std::string name = choice.family;
        if (!choice.style.empty()) name += " " + choice.style;
        // The message names the family and style, converted from UTF-8 to the GUI code page.
        throw std::runtime_error("The font \"" + platform::FromUtf8(name, platform::GuiCodePage()) + "\" is not installed");
    }
    return *face;
}

}  // namespace fonts
