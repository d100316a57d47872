#pragma once

#include <QColor>
#include <QWidget>

// A band painted as a gradient of a fixed number of colour steps from the right edge (first
// colour) to the left edge (second colour), the way the message dialog draws its bands.
class GradientBand : public QWidget
{
    Q_OBJECT
public:
    explicit GradientBand(QWidget *parent = nullptr);
    void setColours(const QColor &first, const QColor &second);
    QColor first() const { return m_first; }
    QColor second() const { return m_second; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_first = Qt::white;
    QColor m_second = Qt::gray;
};
