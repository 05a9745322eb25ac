#include "CampaignExportReader.h"
#include "WholeText.h"

#include <QRegularExpression>
#include <QVarLengthArray>

QStringList CampaignExportReader::splitCsvLine(const QString &line)
{
    QStringList fields;
    fields.reserve(FieldCount);
    // Characters are gathered in one buffer and copied out per field: an export holds tens of
    // thousands of rows, and growing a text one character at a time is what costs.
    const int length = line.size();
    const QChar *text = line.constData();
    QVarLengthArray<QChar, 256> field;
    bool quoted = false;
    for (int i = 0; i < length; ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                if (i + 1 < length && text[i + 1] == QLatin1Char('"')) {
                    field.append(ch);
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field.append(ch);
            }
        } else if (ch == QLatin1Char(',')) {
            fields.append(QString(field.constData(), field.size()));
            field.clear();
        } else if (ch == QLatin1Char('"')) {
            quoted = true;
        } else {
            field.append(ch);
        }
    }
    if (!field.isEmpty())
        fields.append(QString(field.constData(), field.size()));
    return fields;
}

QStringList CampaignExportReader::lines(const QByteArray &body)
{
    // As a buffer read in text mode gives them: carriage returns dropped, each line with its
    // line feed. Split here in one pass; a device read line by line in text mode goes byte by byte.
    QString text = Kalvex::wholeUtf8Text(body);
    text.remove(QLatin1Char('\r'));
    QStringList result;
    int start = 0;
    while (start < text.size()) {
        const int end = text.indexOf(QLatin1Char('\n'), start);
        const int next = end < 0 ? text.size() : end + 1;
        result.append(text.mid(start, next - start));
        start = next;
    }
    return result;
}

QDate CampaignExportReader::birthDate(const QString &text)
{
    // The export's own form "dd/MM/yyyy" is read by hand: the general date parser costs more
    // than all the rest of a row. Any other shape goes to it, so both read alike.
    const auto digits = [&text](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            const QChar ch = text.at(i);
            if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
                return -1;
            value = value * 10 + (ch.unicode() - '0');
        }
        return value;
    };
    if (text.size() == 10 && text.at(2) == QLatin1Char('/') && text.at(5) == QLatin1Char('/')) {
        const int day = digits(0, 2);
        const int month = digits(3, 2);
        const int year = digits(6, 4);
        if (day >= 0 && month >= 0 && year >= 0)
            return QDate(year, month, day);
    }
    return QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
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
    const QDate start = onOrAfter(first, Qt::Saturday);
    // A window never ends before it starts: a one-day window on a Sunday moves its first day
    // on to the next Saturday, so its last day becomes the Sunday after that.
    return {start, onOrAfter(qMax(last, start), Qt::Sunday)};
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
    const QDate born = birthDate(fields.at(12));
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
