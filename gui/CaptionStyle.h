#pragma once
// Push-button captions that are wider than their button: instead of being cut at both ends
// they break at blanks onto a second line, when the button is tall enough for the lines.
// Longer texts of a language file stay readable this way, including a state the caption
// carries at its end ("Dump Mode (OFF)").
#include <QProxyStyle>

class QFontMetrics;
class QPushButton;
class QRect;
class QString;
class QWidget;

class TCaptionStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;

    // Where a caption that does not fit on one line is drawn: the button's height less a
    // small margin, at the caption's own width. Empty when the caption fits on one line or
    // does not fit on lines either.
    // Where a button's caption may stand: its contents less the style's button margin on
    // either side, so that the caption keeps clear of the bevel.
    static QRect CaptionRoom(const QPushButton& button);

    // The height of a button whose caption may stand on two lines of `metrics`.
    static int TwoLineButtonHeight(const QFontMetrics& metrics);

    static QRect WrappedCaptionRect(const QFontMetrics& metrics, const QString& text, const QRect& contents,
                                    const QRect& button);
};
