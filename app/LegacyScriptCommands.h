#pragma once

#include <QCoreApplication>
#include <QString>

// The main window's two blocking commands on the franchise's older scripts: unblocking the
// booking system's flood table and blocking or unblocking one venue's console.
class LegacyScriptCommands
{
    Q_DECLARE_TR_FUNCTIONS(LegacyScriptCommands)

public:
    enum class ConsoleBlockAction { None, Block, Unblock };

    // Deployment key of the status host, which serves the flood-table clean-up.
    static const char *const StatusHostKey;
    static const int FloodTableTimeoutMs = 20000;
    static const int ConsoleBlockTimeoutMs = 3000;

    // Unblocks every address the booking system's flood table has blocked (both countries),
    // under the busy screen, and tells the user the outcome.
    static void unblockBookingAccess();

    // Asks whether to block or unblock the console; None for Cancel or a closed box.
    static ConsoleBlockAction askConsoleBlockAction();
    // Sends the chosen action for the venue (venueDbId -1: none selected) and tells the user
    // the outcome, also when the call fails or times out; None ends it without a word.
    static void changeConsoleBlockStatus(ConsoleBlockAction action, int venueDbId,
                                         const QString &venueName);
};
