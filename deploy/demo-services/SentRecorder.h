#pragma once

#include "FakeHttpServer.h"

#include <QMutex>
#include <QString>

// Keeps what the program sent to the stand-ins (e-mails, invoices, changes), one JSON line
// each in a file of the demo's data folder, so a user can see that a send arrived: its
// service, method, path (decoded, and as it came), and form fields or body. Values of form
// fields that carry keys are left out.
class SentRecorder
{
public:
    explicit SentRecorder(const QString &filePath);

    void record(const QString &service, const FakeRequest &request);
    // Whether a field or query item of that name carries a key (its value is never kept).
    static bool carriesSecret(const QString &name);

private:
    QString m_filePath;
    QMutex m_mutex;
};
