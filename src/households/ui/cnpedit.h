#pragma once

#include <QDate>
#include <QLineEdit>

// The personal-code box: at most 13 digits, changed only by its own key rule (digits, Backspace,
// Delete; keypad digits count as digits), never by ordinary typing or pasting. Every change of
// the text raises textChanged, as with any line edit.
class TCNPEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TCNPEdit(QWidget *parent = nullptr);

    // A valid code, or an empty text when AcceptGol is set.
    bool Corect() const;
    // "masculin", "feminin" or empty.
    QString Sex() const;
    // The birth date in the code; null when none.
    QDate NascutLa() const;
    bool AcceptGol() const { return m_acceptGol; }
    void setAcceptGol(bool accept) { m_acceptGol = accept; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool m_acceptGol = false;
};
