#pragma once

#include <qcustomplot.h>

// Bars that show every value at its absolute height: a negative amount rises from the base
// line like a positive one, filled light red and outlined in red.
class CustomBars : public QCPBars
{
public:
    CustomBars(QCPAxis *keyAxis, QCPAxis *valueAxis);
    ~CustomBars() override;

protected:
    void draw(QCPPainter *painter) override;
};
