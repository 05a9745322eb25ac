#pragma once

#include <QString>

#include <optional>

// The columns of one daily sales row that a commission invoice reads.
struct CommissionSalesRow
{
    // "Product": the description (empty when the row has none).
    QString product;
    // "Total Price", with GST.
    double totalPrice = 0;
    // "Total Price (ex GST)".
    double totalPriceExGst = 0;
    // "Product Commission Rate": none when the product has none; below zero means the venue's
    // standard percent always applies.
    std::optional<double> productCommissionRate;
};
