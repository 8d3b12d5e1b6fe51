#include "gui/CaptionStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOption>
#include <QWidget>

namespace {

constexpr int kWrapFlags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
constexpr int kVerticalMargin = 1;

}  // namespace

QRect TCaptionStyle::WrappedCaptionRect(const QFontMetrics& metrics, const QString& text, const QRect& contents,
                                        const QRect& button) {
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
    if (element == CE_PushButtonLabel && button && widget && button->icon.isNull()) {
        const QRect room = WrappedCaptionRect(button->fontMetrics, button->text, button->rect, widget->rect());
        if (!room.isEmpty()) {
            drawItemText(painter, room, kWrapFlags, button->palette, button->state & State_Enabled, button->text,
                         QPalette::ButtonText);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}
