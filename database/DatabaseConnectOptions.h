#pragma once

#include <QString>

namespace TARNCommon {

// The connect options of the program's MySQL connections (head office and consoles), built
// from the deployment values: reconnect, the connect time-out (database/connectTimeoutSeconds,
// default 20), the read and write time-outs (DatabaseWaitBounds) and, when database/sslCa names a CA file, TLS with the server's certificate
// verified against it and, optionally, a client certificate and key (database/sslCert,
// database/sslKey). Without a CA the connection is made as before, without TLS.
// Empty with errorText set when a value cannot be used; such a connection must not be opened.
QString databaseConnectOptions(QString *errorText);

} // namespace TARNCommon
