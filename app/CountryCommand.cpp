/*
 * Builds SQL conditions on the Venue table from templates with numbered places. Three shared
 * constant objects hold the templates, and the fragment methods fill in qualified column names.
 * The overloads taking VisibleVenues pass the finished condition on, together with the venue id
 * column, to be narrowed.
 */
#include "CountryCommand.h"

#include "VisibleVenues.h"

namespace {

// A Venue column from its prefix template, qualified with the table name.
QString venueColumn(const char *columnTemplate)
{
    // "%1country" becomes "Venue.country": the inner arg() makes the prefix "Venue." and the outer
    // one puts it before the column name.
    return QString::fromLatin1(columnTemplate).arg(QStringLiteral("%1.").arg(QStringLiteral("Venue")));
}

} // namespace

CountryCommand::CountryCommand(const QString &country, const QString &dialogCountry,
                               const QString &whereTemplate, const QString &comparisonTemplate)
    : m_country(country)
    , m_dialogCountry(dialogCountry)
    , m_whereTemplate(whereTemplate)
    , m_comparisonTemplate(comparisonTemplate)
{
}

const CountryCommand &CountryCommand::australia()
{
    // Built on the first call and shared by later ones, so the returned reference stays valid
    // after the call.
    static const CountryCommand member(
        QStringLiteral("Australia"), QStringLiteral("Australia"), QStringLiteral("%1='Australia'"),
        QStringLiteral("%1 = 'Australia' OR (%2 = 'Archived' AND %3 = 'Australia')"));
    return member;
}

const CountryCommand &CountryCommand::newZealand()
{
    static const CountryCommand member(
        QStringLiteral("New Zealand"), QStringLiteral("New Zealand"),
        QStringLiteral("%1='New Zealand'"),
        QStringLiteral("%1 = 'New Zealand' OR (%2 = 'Archived' AND %3 = 'New Zealand')"));
    return member;
}

const CountryCommand &CountryCommand::testVenues()
{
    // The empty comparison template makes comparisonFragment() fall back to the plain condition.
    static const CountryCommand member(QStringLiteral("Test"), QStringLiteral("Testing Venues"),
                                       QStringLiteral("%1='Test'"), QString());
    return member;
}

QString CountryCommand::whereFragment() const
{
    return m_whereTemplate.arg(venueColumn("%1country"));
}

QString CountryCommand::comparisonFragment() const
{
    if (m_comparisonTemplate.isEmpty())
        return whereFragment();
    const QString country = venueColumn("%1country");
    // For Australia this gives Venue.country = 'Australia' OR (Venue.country = 'Archived' AND
    // Venue.region = 'Australia'). The outer OR has no brackets, so put them round it before
    // joining it to another condition with AND.
    return m_comparisonTemplate.arg(country, country, venueColumn("%1region"));
}

QString CountryCommand::whereFragment(const VisibleVenues &visible) const
{
    return visible.bound(whereFragment(), venueColumn("%1venueDbId"));
}

QString CountryCommand::comparisonFragment(const VisibleVenues &visible) const
{
    return visible.bound(comparisonFragment(), venueColumn("%1venueDbId"));
}
