#pragma once

#include "Database.h"
#include "DeploymentConfig.h"
#include "FakeHttpServer.h"
#include "ModalAnswerer.h"
#include "OpenedUrlRecorder.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "UserDuringWork.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSettings>
#include <QString>
#include <QWidget>

#include <ctime>
#include <memory>

// Shared by the sales dialog tests: the head-office schema with the sales of
// tests/sales/data/sales.sql, the program's Database connected to it, and the fake API server
// as the configured API host. Dates are UTC days: TZ is UTC and the clock offset is 0.
class SalesTestFixture
{
public:
    // False with the reason when the test server is missing or unusable.
    bool setUp(QString *reason)
    {
        qputenv("TZ", "UTC");
        tzset();
        if (!testDb.isAvailable()) {
            *reason = testDb.unavailableReason();
            return false;
        }
        if (!testDb.executeFile(TestEnvironment::sourceDir()
                                    + QStringLiteral("/tests/sales/data/sales.sql"),
                                reason)) {
            return false;
        }
        testDb.configureDeployment();
        db = Database::fromDeployment(nullptr, reason);
        if (!db || !db->lastError.isEmpty()) {
            *reason = db ? db->lastError : *reason;
            return false;
        }
        resetServer();
        return true;
    }

    // Every test starts with a staff reply of no sign-ons and fresh settings.
    void resetServer()
    {
        server.reset();
        server.setDefaultReply(FakeReply::json(R"({"success": true, "resource": []})"));
        DeploymentConfig &config = DeploymentConfig::instance();
        testDb.configureDeployment();
        config.setValue(QStringLiteral("api/defaultHost"), server.hostAndPort());
        config.setValue(QStringLiteral("api/signingKey"),
                        QStringLiteral("sales-test-signing-key-0123456789abcdefghij"));
        QSettings().remove(QStringLiteral("api-server"));
    }

    static QCalendarWidget *calendar(QWidget *dialog, const QString &name)
    {
        return dialog->findChild<QCalendarWidget *>(name);
    }

    // Clicks a date on a calendar the way the user does: selection, then the clicked signal.
    static void clickDate(QWidget *dialog, const QString &name, const QDate &date)
    {
        QCalendarWidget *widget = calendar(dialog, name);
        widget->setSelectedDate(date);
        emit widget->clicked(date);
    }

    // The user asks for the dialog's printed report and its export while its sales are not
    // read, or not read yet: each is refused in a box whose text begins with textStart, no
    // report is opened and no busy screen shown. Returns what went otherwise, empty when none.
    template <typename Dialog>
    static QString reportsRefused(Dialog *dialog, const QString &textStart)
    {
        OpenedUrlRecorder opened;
        QSignalSpy busy(dialog, &Dialog::showBusyScreen);
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Ok);
        answerer.pressButton(QMessageBox::Ok);
        for (const char *name : {"pushButtonPrintReport", "pushButtonExportAsCSV"})
            UserDuringWork::click(dialog->template findChild<QPushButton *>(QLatin1String(name)));
        QStringList problems;
        if (answerer.pendingCount() != 0 || answerer.seenTitles() != QStringList({"Report Not Made", "Report Not Made"}))
            problems << QStringLiteral("the boxes were: %1").arg(answerer.seenTitles().join(QStringLiteral(", ")));
        for (const QString &text : answerer.seenTexts())
            if (!text.startsWith(textStart))
                problems << QStringLiteral("a box said: %1").arg(text);
        if (!opened.urls().isEmpty())
            problems << QStringLiteral("a report was opened");
        if (busy.count() != 0)
            problems << QStringLiteral("the busy screen was shown");
        return problems.join(QStringLiteral("; "));
    }

    TestDatabase testDb;
    std::unique_ptr<Database> db;
    FakeHttpServer server;
};
