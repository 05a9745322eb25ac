#pragma once

#include <QString>

class VisibleVenues;

// One member of the main window's country command triples (Australia, New Zealand and the
// test venues): the venues' country value, the country or caption its report dialogs get,
// and the venue conditions of its reports.
class CountryCommand
{
public:
    static const CountryCommand &australia();
    static const CountryCommand &newZealand();
    static const CountryCommand &testVenues();

    // The `country` value of the member's venues ("Test" for the test venues).
    QString country() const { return m_country; }
    // What the audit, party audit, sales and comparison dialogs get ("Testing Venues").
    QString dialogCountry() const { return m_dialogCountry; }
    // The condition on the Venue table that selects the member's venues.
    QString whereFragment() const;
    // The comparison's condition, which also takes archived venues that kept the country as
    // their region (the test venues use the plain condition).
    QString comparisonFragment() const;
    // Both conditions kept to the venues that the administrator may see.
    QString whereFragment(const VisibleVenues &visible) const;
    QString comparisonFragment(const VisibleVenues &visible) const;

private:
    CountryCommand(const QString &country, const QString &dialogCountry,
                   const QString &whereTemplate, const QString &comparisonTemplate);

    QString m_country;
    QString m_dialogCountry;
    QString m_whereTemplate;
    QString m_comparisonTemplate;
};
