#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>

// Makes the statements that are run on a connection without Database's connection check
// (which marks the wait itself): those of the console database's access class and of the
// dialogs, and those of the few Database operations that do not reconnect first. The handler
// that makes one waits on the database server from then until it returns, and input made
// meanwhile is dropped. The session it runs on carries the program's lock waits
// (DatabaseWaitBounds), also after the client library reopened it silently.
class DatabaseStatement
{
public:
    static QSqlQuery on(const QSqlDatabase &connection);
};
