#pragma once

#include <QDate>
#include <QObject>
#include <QString>

namespace Kalvex {

// Reads the release file that the update server publishes and tells the start-up whether a
// newer release is to be offered or must be taken.
class SimpleUpdater : public QObject
{
    Q_OBJECT
public:
    SimpleUpdater();

    // Fetches https://host/folder/file and keeps its values when the file passes every check;
    // the folder is the program's own, the file one segment.
    [[nodiscard]] bool downloadLatestReleaseFile(const QString &host, const char *folder, const QString &file);
    // True when the caller is to start the update. Refusing a mandatory update ends the
    // program (through ProgramExit) before this returns.
    bool isUpdateRequired(int major, int minor, double build, bool noQuestions);

    // Starts the external updater (an absolute path from the deployment configuration)
    // and ends the program with exit code -1. False with errorText when it cannot start.
    [[nodiscard]] static bool startUpdaterAndExit(const QString &updaterPath, QString *errorText);

    virtual QString optionalUpdateQuestion() const;
    virtual QString mandatoryUpdateQuestion() const;

    QString latestFilePath() const { return m_latestFilePath; }
    int latestMajor() const { return m_latestMajor; }
    int latestMinor() const { return m_latestMinor; }
    double latestBuild() const { return m_latestBuild; }
    QDate releaseDate() const { return m_releaseDate; }
    QDate mustUpdateByDate() const { return m_mustUpdateByDate; }

private:
    bool isNewerThan(int major, int minor, double build) const;

    QString m_latestFilePath;
    int m_latestMajor = 0;
    int m_latestMinor = 0;
    double m_latestBuild = 0.0;
    QDate m_releaseDate;
    QDate m_mustUpdateByDate;
};

} // namespace Kalvex
