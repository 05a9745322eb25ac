// The bar plottable of the products graph, rendered to a picture and sampled.

#include "CustomBars.h"
#include "TestEnvironment.h"

#include <QtCrypto>
#include <QtTest>

class TestCustomBars : public QObject
{
    Q_OBJECT

private slots:
    void negativeBarRisesInRed();
    void nothingToDraw();
};

void TestCustomBars::negativeBarRisesInRed()
{
    QCustomPlot plot;
    plot.resize(400, 300);
    auto *bars = new CustomBars(plot.xAxis, plot.yAxis);
    const QPen pen(QColor(0, 0, 255), 3);
    const QBrush brush(QColor(0, 200, 0));
    bars->setPen(pen);
    bars->setBrush(brush);
    bars->setWidth(0.6);
    bars->setData({1, 2}, {50, -20}, false);
    plot.xAxis->setRange(0, 3);
    plot.yAxis->setRange(0, 60);
    const QImage image = plot.toPixmap(400, 300).toImage();

    // The negative bar is drawn at 20 with the light red fill, the positive at 50 with the
    // plottable's own brush.
    auto pixel = [&](double key, double value) {
        return image.pixelColor(qRound(plot.xAxis->coordToPixel(key)),
                                qRound(plot.yAxis->coordToPixel(value)));
    };
    QCOMPARE(pixel(2, 10), QColor(255, 164, 166));
    QCOMPARE(pixel(2, 30), QColor(Qt::white));
    QCOMPARE(pixel(1, 40), QColor(0, 200, 0));
    // Outlines: red round the negative bar, the plottable's pen round the positive one (the
    // edge may be smoothed, so the strongest pixel near the top edge counts).
    auto edgeColour = [&](double key, double value) {
        const int x = qRound(plot.xAxis->coordToPixel(key));
        const int top = qRound(plot.yAxis->coordToPixel(value));
        QColor strongest = Qt::white;
        for (int dy = -3; dy <= 3; ++dy) {
            const QColor colour = image.pixelColor(x, top + dy);
            if (colour.saturation() > strongest.saturation())
                strongest = colour;
        }
        return strongest;
    };
    const QColor negativeEdge = edgeColour(2, 20);
    QVERIFY2(negativeEdge.red() > 200 && negativeEdge.green() < 120 && negativeEdge.blue() < 120,
             qPrintable(negativeEdge.name()));
    const QColor positiveEdge = edgeColour(1, 50);
    QVERIFY2(positiveEdge.blue() > 200 && positiveEdge.red() < 120, qPrintable(positiveEdge.name()));
}

void TestCustomBars::nothingToDraw()
{
    QCustomPlot plot;
    plot.resize(200, 150);
    auto *bars = new CustomBars(plot.xAxis, plot.yAxis);
    bars->setBrush(QColor(0, 200, 0));
    plot.xAxis->setRange(0, 3);
    plot.yAxis->setRange(0, 60);
    const QImage image = plot.toPixmap(200, 150).toImage();
    QCOMPARE(image.pixelColor(qRound(plot.xAxis->coordToPixel(1.5)),
                              qRound(plot.yAxis->coordToPixel(30))),
             QColor(Qt::white));
}

TARN_TEST_MAIN(TestCustomBars)
#include "tst_custombars.moc"
