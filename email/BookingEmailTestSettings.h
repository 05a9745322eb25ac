#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QString>

namespace Ui {
class BookingEmailTestSettings;
}

// Asks for a recipient and booking details and has the API server send a test booking e-mail
// through one of a venue's booking e-mail templates; stays open for further tests.
class BookingEmailTestSettings : public QDialog
{
    Q_OBJECT

public:
    BookingEmailTestSettings(const QString &action, int bookingSiteUniqueId,
                             QWidget *parent = nullptr);
    ~BookingEmailTestSettings() override;

    // The body of the test request as the inputs stand.
    QJsonObject requestBody() const;

public slots:
    // Sends one test; the dialog stays open (only Cancel closes it).
    void accept() override;

private:
    void loadRememberedValues();
    void saveRememberedValues() const;
    // After a test whose outcome is unknown, whether the user wants another one sent.
    [[nodiscard]] bool sendAnotherAfterUnconfirmed();

    Ui::BookingEmailTestSettings *ui;
    QString action;
    int bookingSiteUniqueId;
    // The last test may have been sent without the server saying so: a further Go asks first.
    bool lastTestUnconfirmed = false;
    QString lastTestRecipient;
};
