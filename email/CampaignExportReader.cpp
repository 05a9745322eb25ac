#include "CampaignExportReader.h"

#include <QBuffer>
#include <QRegularExpression>

QStringList CampaignExportReader::splitCsvLine(const QString &line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    const int length = line.size();
    for (int i = 0; i < length; ++i) {
        const QChar ch = line.at(i);
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                if (i + 1 < length && line.at(i + 1) == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
        } else if (ch == QLatin1Char(',')) {
            fields.append(field);
            field.clear();
        } else if (ch == QLatin1Char('"')) {
            quoted = true;
        } else {
            field += ch;
        }
    }
    if (!field.isEmpty())
        fields.append(field);
    return fields;
}

QStringList CampaignExportReader::lines(const QByteArray &body)
{
    // Text mode turns every line end into one line feed.
    QByteArray copy(body);
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    QStringList result;
    while (!buffer.atEnd())
        result.append(QString::fromUtf8(buffer.readLine()));
    return result;
}

QDate CampaignExportReader::onOrAfter(const QDate &date, int dayOfWeek)
{
    return date.addDays((dayOfWeek - date.dayOfWeek() + 7) % 7);
}

QPair<QDate, QDate> CampaignExportReader::yearWindow(int year, int fromMonth, int fromDay, int toMonth,
                                                     int toDay)
{
    QDate first(year, fromMonth, fromDay);
    const QDate last(year, toMonth, toDay);
    if (last < first)
        first = first.addYears(-1);
    return {onOrAfter(first, Qt::Saturday), onOrAfter(last, Qt::Sunday)};
}

bool CampaignExportReader::rewrite(QString *address) const
{
    if (!testRewrite.active)
        return true;
    if (testRewrite.toAddressChecked || (!testRewrite.address.isEmpty() && testRewrite.domain.isEmpty())) {
        *address = testRewrite.address;
        return true;
    }
    if (testRewrite.toDomainChecked || (testRewrite.address.isEmpty() && !testRewrite.domain.isEmpty())) {
        static const QRegularExpression domainPart(QStringLiteral("@.*$"));
        address->replace(domainPart, QStringLiteral("@%1").arg(testRewrite.domain));
        return true;
    }
    return false;
}

void CampaignExportReader::addBooker(const QString &address)
{
    if (!address.isEmpty())
        bookers.insert(address.toLower());
}

CampaignExportReader::RowOutcome CampaignExportReader::readRow(const QStringList &fields, const QString &rawLine,
                                                               QJsonObject *recipient, CampaignRecipient *record,
                                                               QString *logLine)
{
    const QString firstName = fields.at(4);
    const QString lastName = fields.at(5);
    QString email = fields.at(6).toLower();
    if (!rewrite(&email))
        return TestingNotSet;
    if (email.isEmpty()) {
        *logLine = QStringLiteral("Error - invalid email address!  Ignoring.  Parsed Line:%1").arg(rawLine);
        return InvalidEmail;
    }
    const QString childsName = fields.at(11);
    // An unreadable birth date counts as year 0, and so as too old.
    const QDate born = QDate::fromString(fields.at(12), QStringLiteral("dd/MM/yyyy"));
    const int birthYear = born.isValid() ? born.year() : 0;
    if (currentYear - birthYear > 11) {
        *logLine = QStringLiteral("Ignoring due to age.");
        return IgnoredDueToAge;
    }
    if (bookers.contains(email.toLower())) {
        *logLine = QStringLiteral("Email Address %1 already booked for this year - don't send to them").arg(email);
        return AlreadyBooked;
    }
    QString displayName = childsName;
    const QStringList earlierChildren = recipientChildren.values(email);
    if (!earlierChildren.isEmpty()) {
        if (earlierChildren.contains(childsName)) {
            *logLine = QStringLiteral("There's already an entry for email %1 and child name %2 - ignoring")
                           .arg(email, childsName);
            return SameChild;
        }
        displayName = QStringLiteral("%1 or %2").arg(earlierChildren.join(QStringLiteral(", ")), childsName);
    }
    recipientChildren.insert(email, childsName);
    *recipient = QJsonObject{{QStringLiteral("email"), email},
                             {QStringLiteral("first_name"), firstName},
                             {QStringLiteral("last_name"), lastName},
                             {QStringLiteral("childs_name"), displayName}};
    *record = CampaignRecipient{firstName, lastName, email, displayName};
    *logLine = QStringLiteral("Email being sent to: %1").arg(email);
    return Accepted;
}
