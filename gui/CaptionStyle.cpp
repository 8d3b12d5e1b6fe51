/*
 * Draws a push button's caption over two lines when it is too wide for one, and leaves all other
 * drawing to the proxied base style. CaptionRoom and drawControl both take the contents rectangle
 * less half the button margin on each side. WrappedCaptionRect then returns a wrap area only when
 * the text has no line break, is wider than that room, and fits wrapped inside the button's height
 * less the vertical margins; otherwise it returns an empty rectangle. TwoLineButtonHeight gives
 * the height two lines need under the same flags.
 */
#include "gui/CaptionStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QWidget>

namespace {

constexpr int kWrapFlags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
constexpr int kVerticalMargin = 1;

}  // namespace

namespace {

QRect LessMargin(const QStyle& style, const QStyleOption& option, const QWidget* widget, const QRect& contents) {
    const int margin = style.pixelMetric(QStyle::PM_ButtonMargin, &option, widget) / 2;
    return contents.adjusted(margin, 0, -margin, 0);
}

}  // namespace

QRect TCaptionStyle::CaptionRoom(const QPushButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    if (button.autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
    if (button.isDefault()) option.features |= QStyleOptionButton::DefaultButton;
    if (button.isFlat()) option.features |= QStyleOptionButton::Flat;
    const QStyle& style = *button.style();
    return LessMargin(style, option, &button, style.subElementRect(QStyle::SE_PushButtonContents, &option, &button));
}

int TCaptionStyle::TwoLineButtonHeight(const QFontMetrics& metrics) {
    // "Ag" covers both ascent and descent, and the 1000-pixel box is wide enough that neither line
    // wraps.
    return metrics.boundingRect(QRect(0, 0, 1000, 1000), kWrapFlags, "Ag\nAg").height() + 2 * kVerticalMargin;
}

QRect TCaptionStyle::WrappedCaptionRect(const QFontMetrics& metrics, const QString& text, const QRect& contents,
                                        const QRect& button) {
    // An empty result means the caption is drawn as usual. For example, text 80 px wide in 100 px
    // of room fits on one line and is left to the base style.
    if (text.isEmpty() || text.contains('\n') || metrics.horizontalAdvance(text) <= contents.width()) return {};
    const QRect room(contents.left(), button.top() + kVerticalMargin, contents.width(),
                     button.height() - 2 * kVerticalMargin);
    const QRect need = metrics.boundingRect(room, kWrapFlags, text);
    if (need.width() > room.width() || need.height() > room.height()) return {};
    return room;
}

void TCaptionStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    // Buttons with an icon keep the base layout.
    if (element == CE_PushButtonLabel && button && widget && button->icon.isNull()) {
        const QRect room = WrappedCaptionRect(button->fontMetrics, button->text,
                                              LessMargin(*proxy(), *option, widget, button->rect), widget->rect());
        if (!room.isEmpty()) {
            drawItemText(painter, room, kWrapFlags, button->palette, button->state & State_Enabled, button->text,
                         QPalette::ButtonText);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}
