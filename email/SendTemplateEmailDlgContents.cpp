// The campaign contents of the template e-mail dialog: the four bodies, the region pages,
// and the account, sender and key that a campaign goes out under.

#include "SendTemplateEmailDlg.h"
#include "ui_SendTemplateEmailDlg.h"

#include "Database.h"
#include "DeploymentConfig.h"
#include "FittedMessageBox.h"
#include "MarketingConfigKeys.h"
#include "WholeText.h"

#include <QFile>
#include <QHash>

using Kalvex::FittedMessageBox;

namespace MarketingConfig = TARNCommon::MarketingConfig;

namespace {
// The [unsubscribe] in the link is not filled in here: it leaves these methods as it stands, so
// its spelling must be kept.
const char *const PartyUnsubscribe =
    "If you would like to unsubscribe from future party reminders, click <a href=\"[unsubscribe]\">here</a>";
const char *const GeneralUnsubscribe =
    "If you would like to unsubscribe from future correspondance, click <a href=\"[unsubscribe]\">here</a>";
// Has to match the text in both templates and in the opening page's resource. Where it is not
// found, the replacement does nothing and reports nothing.
const char *const UnsubscribePlaceholder = "%%unsubscribe_text%%";

// Works on its own copy of the body. With withUnsubscribe false the placeholder stays in the
// result, and the caller gets it back as written.
QString withUnsubscribeSentence(QString body, bool withUnsubscribe, const char *sentence)
{
    if (withUnsubscribe)
        body.replace(QLatin1String(UnsubscribePlaceholder), QLatin1String(sentence), Qt::CaseSensitive);
    return body;
}

// Site addresses go into attributes: escaped so that a stored address cannot end the attribute.
QString attribute(const QString &text)
{
    // Turns & < > and the double quote into entities: a"b&c becomes a&quot;b&amp;c. Single quotes
    // are left alone, so attributes filled this way must stand in double quotes in the templates.
    return text.toHtmlEscaped();
}

// Only %{1} to %{3} and the unsubscribe placeholder are filled by this code; [%first_name%] and
// [%childs_name%] pass through unchanged. The image addresses hold encoded text such as %3D, which
// QString::arg would take for its marker %3, so the body must go through fillPlaceholders instead.
const char *const PartyReminderTemplate = R"(<html>
<head><meta charset="utf-8"></head>
<body>
<p><a href="%{1}/parties"><img src="https://cdn.vornholm.example/email/party-header.jpg?w%3D800%26h%3D300" width="800" height="300" alt="Book Your Birthday Party"></a></p>
<p>&nbsp;</p>
<div style="font-family: comic sans ms,arial; font-size: 18px;">
<p>Hi [%first_name%],</p>
<p>We know what's coming...it's [%childs_name%]'s Birthday!!!</p>
<p>You have had a Vornholm Party with us before, or have asked us about one.  We would love to help you celebrate again with another Vornholm Party.</p>
<p>Party Bookings are filling fast for the upcoming weeks so click below for more information or to make a Booking...</p>
<p>Click <a href="%{2}/parties">here</a>.</p>
<p>The Vornholm Team</p>
</div>
<p>&nbsp;</p>
<p><a href="%{3}/parties"><img src="https://cdn.vornholm.example/email/party-footer.jpg?w%3D800%26h%3D300" width="800" height="300" alt="Book Your Birthday Party"></a></p>
<p>%%unsubscribe_text%%</p>
</body>
</html>
)";

// The two holiday bodies differ in their images and their opening sentence.
const char *const HolidayTemplate = R"(<html>
<head><meta charset="utf-8"></head>
<body>
<p><a href="%{1}"><img src="https://cdn.vornholm.example/email/HEADER_IMAGE" width="600" alt="School Holiday Time"></a></p>
<p>&nbsp;</p>
<div style="font-family: comic sans ms,arial; font-size: 18px;">
<p>Dear [%first_name%],</p>
<p>OPENING_SENTENCE</p>
<p>Our venues are the biggest indoor playgrounds in %{2}, and there is NO NEED TO BOOK - the %{3} hours of fun start as soon as you come in.</p>
<p>Click <a href="%{4}">here</a> to find out more information.</p>
<p>We hope to see you at one of our family-friendly venues soon!</p>
<p>The Vornholm Team</p>
</div>
<p>&nbsp;</p>
<p><a href="%{5}"><img src="https://cdn.vornholm.example/email/FOOTER_IMAGE" width="500" alt="Open School Holidays"></a></p>
<p>%%unsubscribe_text%%</p>
</body>
</html>
)";

// Puts in the parts that differ between the two holiday mails and leaves %{1} to %{5} for
// fillPlaceholders, which has to run afterwards.
QString holidayTemplate(const char *header, const char *footer, const QString &opening)
{
    QString body = QString::fromUtf8(HolidayTemplate);
    body.replace(QLatin1String("HEADER_IMAGE"), QLatin1String(header));
    body.replace(QLatin1String("FOOTER_IMAGE"), QLatin1String(footer));
    // The opening goes in unescaped, because the sentences carry <i> tags of their own. A plain &
    // or < in a new sentence must be written as an entity.
    body.replace(QLatin1String("OPENING_SENTENCE"), opening);
    return body;
}

// Fills the template's own placeholders %{1}..%{n} in one pass, so that text put in for one
// is never read as another, and percent-encoded text elsewhere in a template stays as written.
QString fillPlaceholders(const QString &text, const QStringList &values)
{
    // Copies character by character and swaps in a value where a whole placeholder stands. For
    // "%{2} in %{1}" with the values a and b the result is "b in a".
    QString result;
    // Room for the values to spare repeated growth; longer results still fit, as the string grows
    // by itself.
    result.reserve(text.size() + 256);
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // A placeholder is exactly four characters with one digit, so a template can have at most
        // nine. The length test comes first and keeps the reads at i + 1 to i + 3 inside the text;
        // in "%3D" the second character is no brace, and the text is copied as it is.
        if (ch == QLatin1Char('%') && i + 3 < text.size() && text.at(i + 1) == QLatin1Char('{')
            && text.at(i + 2).isDigit() && text.at(i + 3) == QLatin1Char('}')) {
            const int number = text.at(i + 2).digitValue();
            // Placeholders count from 1 and the list from 0. A number with no value, such as %{0}
            // or %{4} with three values, stays visible in the text.
            if (number >= 1 && number <= values.size()) {
                result += values.at(number - 1);
                // Skips the digit and the braces; the loop's own step then passes the last of the
                // four characters.
                i += 3;
                continue;
            }
        }
        result += ch;
    }
    return result;
}
} // namespace

QString SendTemplateEmailDlg::partyReminderHtml(const QString &venueName, const QString &siteAddress,
                                                bool withUnsubscribe) const
{
    Q_UNUSED(venueName)
    const QString site = attribute(siteAddress);
    // The template's three links share one address but have their own numbers, so the list needs
    // it three times; with a shorter list %{2} and %{3} would stay in the mail.
    return withUnsubscribeSentence(fillPlaceholders(QString::fromUtf8(PartyReminderTemplate), {site, site, site}),
                                   withUnsubscribe, PartyUnsubscribe);
}

QString SendTemplateEmailDlg::schoolHolidayHtml(const QString &venueName, const QString &siteRoot,
                                                const QString &regionPage, bool withUnsubscribe) const
{
    Q_UNUSED(venueName)
    return holidayHtml("school-holidays-header.jpg", "school-holidays-footer.jpg",
                       QStringLiteral("Are you wondering what to do with the kids these school holidays?  Your "
                                      "nearest <i>Vornholm</i> is waiting for you to come and visit!"),
                       siteRoot, regionPage, false, withUnsubscribe);
}

QString SendTemplateEmailDlg::winterSchoolHolidayHtml(const QString &venueName, const QString &siteRoot,
                                                      const QString &regionPage, bool withUnsubscribe) const
{
    Q_UNUSED(venueName)
    return holidayHtml("winter-holidays-header.jpg", "winter-holidays-footer.jpg",
                       QStringLiteral("Winter weather driving you and the kids crazy...?  Your nearest "
                                      "<i>Vornholm</i> is waiting for you to come and visit these Winter School "
                                      "Holidays!"),
                       siteRoot, regionPage, true, withUnsubscribe);
}

QString SendTemplateEmailDlg::holidayHtml(const char *headerImage, const char *footerImage, const QString &opening,
                                          const QString &siteRoot, const QString &regionPage,
                                          bool footerToRegion, bool withUnsubscribe) const
{
    // The two-argument form of arg replaces both markers in one pass, so a % in the site root is
    // not taken for the second one. The joined address is escaped as a whole.
    const QString regionLink = attribute(QStringLiteral("%1/%2").arg(siteRoot, regionPage));
    // Used as wording in the text, so any country other than New Zealand reads as Australia here.
    const QString country = database->getVenue().country == QLatin1String("New Zealand")
                                ? QStringLiteral("New Zealand")
                                : QStringLiteral("Australia");
    const QString body = holidayTemplate(headerImage, footerImage, opening);
    // Values by number: region link, country, hours of fun, link behind "here", footer link. For a
    // site root R and the page vic-stadiums, the header leads to R/vic-stadiums and "here" to R;
    // the footer leads to R, or to R/vic-stadiums when footerToRegion is set. Their order must
    // follow the template's numbers.
    return withUnsubscribeSentence(fillPlaceholders(body, {regionLink, country, QStringLiteral("2"),
                                                           attribute(siteRoot),
                                                           footerToRegion ? regionLink : attribute(siteRoot)}),
                                   withUnsubscribe, GeneralUnsubscribe);
}

QString SendTemplateEmailDlg::openingHtml(bool withUnsubscribe) const
{
    QFile page(QStringLiteral(":/Resources/NewStadiumAmbrey.HTML"));
    // A page that cannot be opened gives an empty body and no message, so a caller has to test for
    // it.
    if (!page.open(QIODevice::ReadOnly))
        return QString();
    return withUnsubscribeSentence(Kalvex::wholeUtf8Text(page.readAll()), withUnsubscribe, GeneralUnsubscribe);
}

QString SendTemplateEmailDlg::regionPagePath() const
{
    // Built once, at the first call, and shared by later ones. The keys must equal the venue's
    // region exactly, including upper and lower case. The Australian regions have a page each,
    // while the New Zealand ones share two: Otago and Nelson both give south-island.html.
    static const QHash<QString, QString> pages{
        {QStringLiteral("ACT"), QStringLiteral("act-stadiums")},
        {QStringLiteral("New South Wales"), QStringLiteral("nsw-stadiums")},
        {QStringLiteral("Queensland"), QStringLiteral("qld-stadiums")},
        {QStringLiteral("South Australia"), QStringLiteral("sa-stadiums")},
        {QStringLiteral("Tasmania"), QStringLiteral("tas-stadiums")},
        {QStringLiteral("Victoria"), QStringLiteral("vic-stadiums")},
        {QStringLiteral("Western Australia"), QStringLiteral("wa-stadiums")},
        {QStringLiteral("Auckland"), QStringLiteral("north-island.html")},
        {QStringLiteral("Christchurch"), QStringLiteral("south-island.html")},
        {QStringLiteral("Hamilton"), QStringLiteral("north-island.html")},
        {QStringLiteral("Hawkes Bay"), QStringLiteral("north-island.html")},
        {QStringLiteral("Nelson"), QStringLiteral("south-island.html")},
        {QStringLiteral("North Shore"), QStringLiteral("north-island.html")},
        {QStringLiteral("Otago"), QStringLiteral("south-island.html")},
        {QStringLiteral("Palmerston North"), QStringLiteral("north-island.html")},
    };
    // A region that is not in the table gets this page name, which then goes into the link like
    // any other.
    return pages.value(database->getVenue().region, QStringLiteral("UnsetRegion.html"));
}

QCA::SecureArray SendTemplateEmailDlg::campaignApiKey() const
{
    const QString country = database->getVenue().country;
    const DeploymentConfig &config = DeploymentConfig::instance();
    // The test account's box is looked at first here, in senderId and in unsubscribeGroupId, so
    // that key, sender and group come from the same account when it is ticked. Changing the order
    // in one of them would mix accounts.
    if (ui->checkBoxSendUsingTestAccount->isChecked() || country == QLatin1String("Test"))
        return config.secureValue(QLatin1String(MarketingConfig::TestKey));
    if (country == QLatin1String("Australia"))
        return config.secureValue(QLatin1String(MarketingConfig::AustraliaKey));
    if (country == QLatin1String("New Zealand"))
        return config.secureValue(QLatin1String(MarketingConfig::NewZealandKey));
    // No key for the country: the caller receives this word in place of one, with no message.
    return QCA::SecureArray(QByteArrayLiteral("Unset"));
}

QString SendTemplateEmailDlg::senderId()
{
    const DeploymentConfig &config = DeploymentConfig::instance();
    if (ui->checkBoxSendUsingTestAccount->isChecked())
        return config.value(QLatin1String(MarketingConfig::TestSenderId));
    // The venue's own sender identity, taken from its record; the country matters only for mail
    // from head office.
    if (ui->radioButtonSendFromStadium->isChecked())
        return database->getVenue().senderId;
    // Compared in lower case, so "AUSTRALIA" matches here, whereas campaignApiKey and
    // unsubscribeGroupId need the exact spelling.
    const QString country = database->getVenueCountry().toLower();
    if (country == QLatin1String("australia"))
        return config.value(QLatin1String(MarketingConfig::AustraliaSenderId));
    if (country == QLatin1String("new zealand"))
        return config.value(QLatin1String(MarketingConfig::NewZealandSenderId));
    FittedMessageBox::critical(this, tr("Unknown Country"), tr("Unknown country for getting sender"));
    // Returned after the box is closed. The run is not stopped from here, so the caller has to
    // recognise the value.
    return QStringLiteral("-1");
}

QCA::SecureArray SendTemplateEmailDlg::summaryEmailApiKey() const
{
    // Depends on neither the venue's country nor the test account's box, unlike campaignApiKey.
    return DeploymentConfig::instance().secureValue(QStringLiteral("sendgrid/programKey"));
}

QString SendTemplateEmailDlg::unsubscribeGroupId() const
{
    const QString country = database->getVenue().country;
    const DeploymentConfig &config = DeploymentConfig::instance();
    if (ui->checkBoxSendUsingTestAccount->isChecked())
        return config.value(QLatin1String(MarketingConfig::TestGroupId));
    if (country == QLatin1String("Australia"))
        return config.value(QLatin1String(MarketingConfig::AustraliaGroupId));
    if (country == QLatin1String("New Zealand"))
        return config.value(QLatin1String(MarketingConfig::NewZealandGroupId));
    // A country matching neither name gives this word and no message, as in campaignApiKey.
    return QStringLiteral("Unset");
}
