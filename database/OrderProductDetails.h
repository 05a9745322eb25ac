#pragma once

#include <QString>

// One product line of an order, as the transaction history lists it in an order's tool tip.
struct OrderProductDetails
{
    QString name;
    int numberOfPeople = 0;
    int numberOfWristbands = 0;
    double price = 0.0;
    bool returningCustomer = false;
    bool preBooked = false;
};
