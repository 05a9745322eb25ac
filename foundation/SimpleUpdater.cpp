/*
 * Fetches a comma-separated release file, checks its labels and keeps the version, dates and path
 * it names, then weighs them against the running version. downloadLatestReleaseFile must succeed
 * before isUpdateRequired has anything to compare, since the fields start at version 0.0 with
 * invalid dates. When isUpdateRequired returns true, the caller goes on to startUpdaterAndExit,
 * which uses none of the fetched state. Subclasses can replace the two question texts.
 */
#include "SimpleUpdater.h"

#include "FittedMessageBox.h"
#include "HttpRequestRunner.h"
#include "ProgramExit.h"
#include "ProgramLauncher.h"
#include "UrlMaker.h"
#include "WholeText.h"

#include <QDebug>
#include <QUrl>

namespace Kalvex {

namespace {
const int ReleaseFileTimeoutMs = 20000;
const int ReleaseFilePartCount = 11;
const char *const ReleaseDateFormat = "yyyyMMdd";

// An invalid date counts as earlier than every valid one.
bool isBefore(const QDate &left, const QDate &right)
{
    // Two invalid dates count as equal, so neither is before the other.
    if (!left.isValid())
        return right.isValid();
    if (!right.isValid())
        return false;
    return left.toJulianDay() < right.toJulianDay();
}
} // namespace

SimpleUpdater::SimpleUpdater() : QObject(nullptr) {}

QString SimpleUpdater::optionalUpdateQuestion() const
{
    return tr("There are updates availabe for download.  Download updates now?");
}

QString SimpleUpdater::mandatoryUpdateQuestion() const
{
    return tr("There are updates that must be downloaded before you continue.  Download updates "
              "now?");
}

bool SimpleUpdater::downloadLatestReleaseFile(const QString &host, const char *folder, const QString &file)
{
    QString errorText;
    const QUrl url = UrlMaker(folder).segment(file).onHost(host, &errorText);
    if (url.isEmpty()) {
        qDebug().noquote() << "Error from SimpleUpdater::downloadLatestReleaseFile - " + errorText;
        return false;
    }
    HttpRawHeaders rawHeaders;
    rawHeaders.insert(QByteArrayLiteral("User-Agent"), QByteArrayLiteral("VeZuvAdidivo 1.0"));
    const QByteArray body =
        runQNetworkRequest(url, QUrlQuery(), true, &errorText, nullptr, ReleaseFileTimeoutMs,
                           false, HttpGet, HttpHeaders(), rawHeaders);
    if (!errorText.isEmpty()) {
        qDebug().noquote() << "Error from SimpleUpdater::downloadLatestReleaseFile - " + errorText;
        return false;
    }

    // The reply is judged by its text as well as by errorText, since an error page can arrive as
    // an ordinary body.
    const QString text = Kalvex::wholeUtf8Text(body);
    // A release file is plain text: a NUL byte means the reply is something else.
    if (text.contains(QLatin1String("404 Not Found")) || text.contains(QChar(0)))
        return false;
    // Empty parts are kept because the fields are found by position: labels at 0, 4, 6 and 8,
    // their values right after them.
    const QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (parts.size() < ReleaseFilePartCount)
        return false;
    if (parts.at(0) != QLatin1String("version") || parts.at(4) != QLatin1String("release date")
        || parts.at(6) != QLatin1String("must update by date")
        || parts.at(8) != QLatin1String("filepath"))
        return false;

    // The fields change only after every check has passed, so a failed download leaves the earlier
    // values in place. A number that does not parse becomes 0 and a date that does not parse
    // becomes invalid; neither makes the download fail.
    m_latestFilePath = parts.at(9);
    m_latestMajor = parts.at(1).toInt(nullptr, 10);
    m_latestMinor = parts.at(2).toInt(nullptr, 10);
    m_latestBuild = parts.at(3).toDouble();
    m_releaseDate = QDate::fromString(parts.at(5), QLatin1String(ReleaseDateFormat));
    m_mustUpdateByDate = QDate::fromString(parts.at(7), QLatin1String(ReleaseDateFormat));
    return true;
}

bool SimpleUpdater::isNewerThan(int major, int minor, double build) const
{
    // The first part that differs decides: 2.5 build 10 is newer than 2.4 build 99, and an
    // identical version is not newer.
    if (m_latestMajor != major)
        return m_latestMajor > major;
    if (m_latestMinor != minor)
        return m_latestMinor > minor;
    return m_latestBuild > build;
}

bool SimpleUpdater::isUpdateRequired(int major, int minor, double build, bool noQuestions)
{
    if (!isNewerThan(major, minor, build))
        return false;
    const QDate today = QDate::currentDate();
    // A release dated in the future is not offered yet; on the release day itself it is.
    if (isBefore(today, m_releaseDate))
        return false;

    // The update is mandatory from the must-update day onward. An invalid date counts as earlier
    // than today, so it makes the update mandatory too.
    const bool mandatory = !isBefore(today, m_mustUpdateByDate);
    // With noQuestions no box is shown and the update counts as accepted, whether optional or
    // mandatory.
    bool accepted = true;
    if (!noQuestions) {
        if (mandatory) {
            const auto answer =
                FittedMessageBox::question(nullptr, tr("Updates Ready"), mandatoryUpdateQuestion(),
                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
            if (answer != QMessageBox::Yes) {
                ProgramExit::exitNow(-1);
                return false;
            }
        } else {
            const auto answer = FittedMessageBox::showBox(
                nullptr, QMessageBox::Question, tr("Updates Ready"),
                QStringLiteral("<html>%1</html>").arg(optionalUpdateQuestion()), QString(),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, Qt::RichText);
            accepted = answer == QMessageBox::Yes;
        }
    }

    return accepted;
}

bool SimpleUpdater::startUpdaterAndExit(const QString &updaterPath, QString *errorText)
{
    // The program ends only once the updater has started; after a failed start it keeps running
    // and the caller gets errorText.
    if (!ProgramLauncher::startDetached(updaterPath, QStringList(), errorText))
        return false;
    ProgramExit::exitNow(-1);
    return true;
}

} // namespace Kalvex
