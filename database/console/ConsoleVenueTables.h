#pragma once

#include <QString>
#include <QStringList>

class TARNConsoleDB_Public;

// One venue's set of console tables: the nine per-venue tables, the synchronisation
// account's rights on them and the venue's VenueVersion row.
namespace ConsoleVenueTables {

// The 19 statements in running order: nine CREATE TABLE IF NOT EXISTS, nine GRANTs to
// syncUser, the VenueVersion insert ("INSERT IGNORE" when ignoreExisting). Table, index and
// constraint names carry the placeholder "_xx" for the venue's suffix.
QStringList statements(int stadiumId, bool ignoreExisting, const QString &syncUser);

// The base names of the nine per-venue tables ("Staff", "StaffSignon", ...).
QStringList baseNames();

// True for a user name that may stand in a GRANT: 1 to 80 of [A-Za-z0-9_.-].
bool isValidAccountName(const QString &name);

// Why a run stopped: the driver's error text and the statement as executed, both without
// connection values or the account name.
struct Failure
{
    QString errorText;
    QString executedStatement;
};

// Runs the statements on an administration connection with every "_xx" turned into
// "_<stadiumId>", in order, stopping at the first failure (nothing done is undone). The
// account is the deployment's synchronisation account; a user name that is not safe to
// write into a GRANT runs nothing and the error names the configuration key.
[[nodiscard]] bool create(TARNConsoleDB_Public &adminDb, int stadiumId, bool ignoreExisting,
            Failure *failure = nullptr);

} // namespace ConsoleVenueTables
