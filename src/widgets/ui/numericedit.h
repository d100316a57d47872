#pragma once

#include "widgets/numericrules.h"

#include <QLineEdit>

// Single-line boxes for numbers that refuse, key by key, anything that would not be a valid
// number for the field, and beep on each refused key. The rules themselves are in
// shell/numericrules.h. Pasted and cut text pass the same rules; dropping text, undo and the
// Delete key are not offered, so the text only changes through the rules (or setText).
class NumericLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit NumericLineEdit(QWidget *parent = nullptr);

    double Value() const; // the text as a number; see NumericValue

    // The rules a key is judged by, from the box's masks and its maxLength().
    virtual NumericRules rules() const = 0;

Q_SIGNALS:
    // A key (or a paste) was refused; the box has beeped.
    void keyRefused();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

    void insertFromPaste();
    void cutToClipboard();

private:
    NumericState state() const;
    void typeKey(QChar key);
    void apply(const NumericKeyResult &result);
};

// The box used by almost every number field: MaskInt digits before the separator, MaskZec
// after it; MaxLength 10 unless set.
class TNumericF : public NumericLineEdit
{
    Q_OBJECT
    Q_PROPERTY(int MaskInt READ maskInt WRITE setMaskInt)
    Q_PROPERTY(int MaskZec READ maskZec WRITE setMaskZec)
public:
    explicit TNumericF(QWidget *parent = nullptr);

    int maskInt() const { return m_maskInt; }
    void setMaskInt(int digits) { m_maskInt = digits; } // <= 0 allows a minus sign
    int maskZec() const { return m_maskZec; }
    void setMaskZec(int digits) { m_maskZec = digits; } // 0 refuses the separator

    NumericRules rules() const override;

private:
    int m_maskInt = 0;
    int m_maskZec = 0;
};

// The older variant used by the SIRUTA boxes: one Mask number, 5.2 meaning 5 + 2 digits, 0 no
// limit; MaxLength 16 unless set; the separator is never refused for lack of decimals.
class TNumeric : public NumericLineEdit
{
    Q_OBJECT
    Q_PROPERTY(double Mask READ mask WRITE setMask)
public:
    explicit TNumeric(QWidget *parent = nullptr);

    double mask() const { return m_mask; }
    void setMask(double mask) { m_mask = mask; } // <= 0 allows a minus sign

    NumericRules rules() const override;

private:
    double m_mask = 0;
};
