#pragma once

#include <QLineEdit>

// Single-line boxes for numbers that refuse, key by key, anything that would not be a valid
// number for the field, and beep on each refused key. Pasted text passes the same rules.
class TNumericF : public QLineEdit
{
    Q_OBJECT
public:
    explicit TNumericF(QWidget *parent = nullptr);

    int maskInt() const;
    void setMaskInt(int digits); // most digits before the separator; <= 0 allows a minus sign
    int maskZec() const;
    void setMaskZec(int digits); // most digits after the separator; 0 refuses the separator

    double Value() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void insertFromPaste();

private:
    int m_maskInt = 0;
    int m_maskZec = 0;
};

// The older variant used by the SIRUTA boxes: one Mask number, 5.2 meaning 5 + 2 digits.
class TNumeric : public QLineEdit
{
    Q_OBJECT
public:
    explicit TNumeric(QWidget *parent = nullptr);
    double mask() const;
    void setMask(double mask);
    double Value() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    double m_mask = 0;
};
