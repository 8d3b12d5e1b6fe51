#pragma once
// Controls built with their component name as object name, as every page and dialog needs them,
// and the single-line edit and spin edit that every page and dialog uses.
#include "gui/GuiText.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QTabWidget>
#include <QTextDocument>
#include <QValidator>
#include <QWidget>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>

namespace widgets {

// A single-line edit as the class library's: what the user types, pastes or drops never holds
// a line break (a pasted one is removed) and stops at the typing limit, counted in bytes of the
// code page as the printer counts them. Text the program sets is kept whole, whatever its
// length, so a value read from a printer or a settings file goes back unchanged.
class TEdit : public QLineEdit {
public:
    explicit TEdit(QWidget* parent = nullptr) : TEdit(QString(), parent) {}
    TEdit(const QString& text, QWidget* parent) : QLineEdit(text, parent), before_(text) {
        setValidator(new Filter(*this));
        connect(this, &QLineEdit::textChanged, this, [this](const QString& now) { before_ = now; });
    }

    // The most bytes the user may bring in; 0 for no limit.
    void SetTypingLimit(int bytes) { limit_ = bytes; }
    int TypingLimit() const { return limit_; }

protected:
    // Every change made while the edit handles an event of its own is the user's.
    bool event(QEvent* event) override {
        UserScope scope(userDepth_);
        return QLineEdit::event(event);
    }

    // The menu stays open until the user has chosen, so its Paste is the user's input too.
    void contextMenuEvent(QContextMenuEvent* event) override {
        QPointer<QMenu> menu = createStandardContextMenu();
        menu->exec(event->globalPos());
        delete menu.data();
    }

private:
    struct UserScope {
        explicit UserScope(int& depth) : depth_(depth) { ++depth_; }
        ~UserScope() { --depth_; }
        int& depth_;
    };

    class Filter : public QValidator {
    public:
        explicit Filter(TEdit& edit) : QValidator(&edit), edit_(edit) {}
        State validate(QString& input, int& pos) const override { return edit_.Clean(input, pos); }

    private:
        TEdit& edit_;
    };

    static std::size_t Bytes(const QString& text) { return FromQ(text).size(); }

    // Takes out of what the user's change brought in the line breaks, and what goes beyond the
    // typing limit; the rest of the text stays as it was.
    QValidator::State Clean(QString& input, int& pos) const {
        if (userDepth_ == 0) return QValidator::Acceptable;
        const qsizetype oldSize = before_.size();
        const qsizetype newSize = input.size();
        qsizetype start = 0;
        while (start < oldSize && start < newSize && before_[start] == input[start]) ++start;
        qsizetype end = 0;
        while (end < oldSize - start && end < newSize - start &&
               before_[oldSize - 1 - end] == input[newSize - 1 - end])
            ++end;
        const QString added = input.mid(start, newSize - start - end);
        std::size_t room = std::numeric_limits<std::size_t>::max();
        if (limit_ > 0) {
            const std::size_t rest = Bytes(input.left(start)) + Bytes(input.right(end));
            room = rest < std::size_t(limit_) ? std::size_t(limit_) - rest : 0;
        }
        QString kept;
        for (qsizetype i = 0; i < added.size();) {
            const qsizetype length = added[i].isHighSurrogate() && i + 1 < added.size() ? 2 : 1;
            const QString character = added.mid(i, length);
            i += length;
            if (character == u"\r" || character == u"\n") continue;
            const std::size_t bytes = Bytes(character);
            if (bytes > room) break;
            room -= bytes;
            kept += character;
        }
        if (kept != added) {
            input = input.left(start) + kept + input.right(end);
            pos = int(start + kept.size());
        }
        return QValidator::Acceptable;
    }

    QString before_;   // the text before the change being checked
    int limit_ = 0;
    int userDepth_ = 0;
};

// A spin edit as the class library's sample spin edit: the user may type any whole number,
// also one outside the range, and it is clamped into the range on Enter or when the field
// loses the focus; line breaks in pasted text are removed.
class TSpinEdit : public QSpinBox {
public:
    explicit TSpinEdit(QWidget* parent = nullptr) : QSpinBox(parent) {}

protected:
    QValidator::State validate(QString& input, int& pos) const override {
        for (qsizetype i = input.size() - 1; i >= 0; --i)
            if (input[i] == u'\r' || input[i] == u'\n') {
                input.remove(i, 1);
                if (pos > i) --pos;
            }
        qsizetype i = input.startsWith(u'-') || input.startsWith(u'+') ? 1 : 0;
        if (i == input.size()) return QValidator::Intermediate;   // nothing or a sign so far
        for (; i < input.size(); ++i)
            if (input[i] < u'0' || input[i] > u'9') return QValidator::Invalid;
        int value = 0;
        return Clamped(input, value) && textFromValue(value) == input ? QValidator::Acceptable
                                                                      : QValidator::Intermediate;
    }

    void fixup(QString& input) const override {
        int value = 0;
        if (Clamped(input, value)) input = textFromValue(value);
    }

    int valueFromText(const QString& text) const override {
        int value = 0;
        return Clamped(text, value) ? value : minimum();
    }

private:
    // The whole number in the text, clamped into the range; false when the text holds none.
    bool Clamped(const QString& text, int& value) const {
        qsizetype i = 0;
        const bool negative = text.startsWith(u'-');
        if (negative || text.startsWith(u'+')) ++i;
        if (i == text.size()) return false;
        long long number = 0;
        for (; i < text.size(); ++i) {
            if (text[i] < u'0' || text[i] > u'9') return false;
            const int digit = text[i].unicode() - u'0';
            number = std::min(number * 10 + digit, 1LL << 40);
        }
        if (negative) number = -number;
        value = int(std::clamp<long long>(number, minimum(), maximum()));
        return true;
    }
};

// A memo's text in the code page, its lines separated by CR LF and every other character as
// the memo holds it (its plain text would turn non-breaking spaces into blanks).
inline std::string FromMemo(const QPlainTextEdit* memo) {
    QString text = memo->document()->toRawText();
    const QString lineBreak = QStringLiteral("\r\n");
    text.replace(QChar::ParagraphSeparator, lineBreak).replace(QChar::LineSeparator, lineBreak);
    return FromQ(text);
}

inline TEdit* MakeEdit(QWidget* parent, const char* name, int typingLimit = 0) {
    auto* edit = new TEdit(parent);
    edit->setObjectName(name);
    edit->SetTypingLimit(typingLimit);
    return edit;
}

// A combo box whose edit field takes typed text as a single-line edit does.
inline void MakeEditable(QComboBox* combo) { combo->setLineEdit(new TEdit(combo)); }

inline QComboBox* MakeCombo(QWidget* parent, const char* name, const QStringList& items) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems(items);
    return combo;
}

inline TSpinEdit* MakeSpin(QWidget* parent, const char* name, int minimum, int maximum) {
    auto* spin = new TSpinEdit(parent);
    spin->setObjectName(name);
    spin->setRange(minimum, maximum);
    return spin;
}

inline QLabel* MakeLabel(QWidget* parent, const char* name, const char* caption) {
    auto* label = new QLabel(ToQ(caption), parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

inline QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption) {
    auto* button = new QPushButton(ToQ(caption), parent);
    button->setObjectName(name);
    return button;
}

inline QWidget* MakeTab(QTabWidget* tabs, const char* name, const char* caption) {
    auto* tab = new QWidget;
    tab->setObjectName(name);
    tabs->addTab(tab, ToQ(caption));
    return tab;
}

}  // namespace widgets
