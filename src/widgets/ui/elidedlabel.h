#pragma once

#include <QLabel>

// A one-line label that never asks for the width of its whole text: when its room is short the
// text ends in "...", so a long name or locality does not widen its window.
class ElidedLabel : public QLabel
{
public:
    explicit ElidedLabel(QWidget *parent = nullptr);
    QSize minimumSizeHint() const override;
    // The text as drawn in the label's present width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
