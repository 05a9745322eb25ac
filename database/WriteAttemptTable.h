#pragma once

#include <QString>

class QSqlDatabase;
class QSqlError;

// The table WriteAttempt of a head-office or console database, in which the writes that may
// be tried again note their attempts: made when a connection opens on a database that was set
// up before the table existed, and rid of the rows of attempts too old to be tried again.
class WriteAttemptTable
{
public:
    // How long the row of an attempt is kept, counted from its first try. An attempt lasts
    // until a try learns its outcome: after a lost answer the user, told that the change may
    // have been saved, tries again from the same window (a dialog, or the main window for the
    // copies between venues). Nothing in the program ends such an attempt by time; only the
    // window that holds it does, so it lasts one session of the program at most. 30 days is
    // far beyond any session. A try made even later would find no row and be taken as a new
    // request (a finalisation or a product edit is then still refused by the data's state).
    static const int KeptDays = 30;

    // The files that give each database the table, as the user is told to run them.
    static const char *const HeadOfficeSchemaFile;
    static const char *const ConsoleSchemaFile;

    // Run on each connection as it opens: makes the table when it is missing (where the
    // account may create tables) and removes the rows of attempts older than KeptDays. What
    // cannot be done is only logged: the connection is usable for everything else, and a
    // write that needs the missing table says what to run (missingTableText).
    static void bringUpToDate(const QSqlDatabase &connection);

    // The statement that makes the table, as headoffice-upgrade.sql holds it (read from the
    // copy of that file built into the program; headoffice.sql and console.sql hold the same).
    static QString createStatement();

    // Whether a statement failed because the table is not there.
    static bool isMissing(const QSqlError &error);
    // What a write that found the table missing tells the user: nothing was saved, and what
    // to run on the database (schemaFile, or the statement itself).
    static QString missingTableText(const QString &schemaFile);
};
