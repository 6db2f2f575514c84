#pragma once

#include <QWidget>

// The charging-unit meter of the title bar: 80 segments, the first 60 lime,
// then 10 yellow and 10 red, lit in proportion to value / maximum.
class ChargeIndicator : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Segments = 80;

    explicit ChargeIndicator(QWidget *parent = nullptr);

    void SetMaximum(int maximum);
    void SetValue(int value);
    int Maximum() const { return m_maximum; }
    int Value() const { return m_value; }
    // Segments lit for the current value.
    int LitSegments() const;

    QSize sizeHint() const override { return {Segments * 3 + 4, 14}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_maximum = 60;
    int m_value = 0;
};
