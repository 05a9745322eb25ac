#pragma once

#include <QSqlDatabase>
#include <QString>

// Makes a MariaDB connection's session speak utf8mb4, so that every character, one of four
// bytes in UTF-8 (an emoji, many a CJK name's) too, is stored and read as it is. Qt's MySQL
// driver sets the three-byte utf8 when it opens a connection to a server through the MariaDB
// client library; a statement then stores "?" in a four-byte character's place, or is refused.
// The character set is given to the client library itself, so that the session it opens
// anew by itself after a lost connection (MYSQL_OPT_RECONNECT) speaks it too.
class DatabaseCharacterSet
{
public:
    // Sets utf8mb4 on the open connection and checks the session's character sets of the
    // client, the connection and the results. False, with the reason in errorText, where
    // the server cannot take it: such a connection must not be used.
    [[nodiscard]] static bool applyTo(QSqlDatabase &connection, QString *errorText);
    // Opens the connection and sets utf8mb4 on it. False, with the reason in errorText and the
    // connection closed, where it could not be opened or the server cannot take utf8mb4.
    [[nodiscard]] static bool open(QSqlDatabase &connection, QString *errorText);
};
