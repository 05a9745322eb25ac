#pragma once

#include <QString>
#include <QtGlobal>

// One version of a venue's product as read from the Product table; the product editor,
// the products preview and the price-override keypad pass it around by value.
struct ProductDetails
{
    qint64 venueProductDbId = 0;
    QString name;
    double price = 0.0;
    int numberOfPeople = 0;
    int numberOfWristbands = 0;
    bool priceCanBeEdited = false;
    bool priceShouldBeNegative = false;
    QString colourCode; // "red:green:blue", each 0 to 255
    QString shape;      // "Rounded" gives a rounded button
    bool visible = false;
    int row = 0;
    int column = 0;
    int rowspan = 0;
    int colspan = 0;
    QString partyItemStatus;
    QString extraTextForWristband;
};
