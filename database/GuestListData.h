#pragma once

#include <QString>

// The guest-list state of one party order: its party products, the guests they include and
// those recorded so far, deposits already paid, and the products charged for extra guests.
// A product id stays -1 until a product is found for it; readers test for ids above 0.
struct GuestListData
{
    int partyGuestsIncluded = 0;
    int guestsRecorded = 0;
    int nonPartyWristbands = 0;
    double depositsPaid = 0.0;
    qint64 partyProductDbId = -1;
    QString partyProductName;
    double partyProductPrice = 0.0;
    qint64 overAgeProductDbId = -1;
    QString overAgeProductName;
    double overAgeProductPrice = 0.0;
    int overAgeQuantity = 0;
    qint64 underAgeProductDbId = -1;
    QString underAgeProductName;
    double underAgeProductPrice = 0.0;
    int underAgeQuantity = 0;
    qint64 cateredPartyProductDbId = -1;
    QString cateredPartyProductName;
    double cateredPartyProductPrice = 0.0;
    int cateredPartyQuantity = 0;
    int totalPeople = 0;
    int totalWristbands = 0;

    // An order is a party when it holds a party or a catered-party product.
    bool isParty() const { return partyProductDbId > 0 || cateredPartyProductDbId > 0; }
};
