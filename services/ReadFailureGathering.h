#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace TARNCommon {

// Gathers the failed reads of one command, told by showReadFailure while it lives, into one
// warning shown when the command's reading is done (tell(), or when it goes): a command that
// reads several things shows one box, not one a failure. Gatherings nest: an inner one hands
// its failures to the outermost. A gathering of reads that end apart from one another (work in
// the background) takes only the failures added to it, so that nothing else the user does
// meanwhile waits for its box.
class ReadFailureGathering
{
public:
    enum Takes { ToldFailures, AddedFailures };

    explicit ReadFailureGathering(QWidget *parent = nullptr, Takes takes = ToldFailures);
    ~ReadFailureGathering();
    ReadFailureGathering(const ReadFailureGathering &) = delete;
    ReadFailureGathering &operator=(const ReadFailureGathering &) = delete;

    // Shows the box of the failures gathered so far, if any, and starts gathering anew.
    void tell();
    bool isEmpty() const { return m_failures.isEmpty(); }
    // Drops the failures gathered so far, untold: the window they concern has gone.
    void forget() { m_failures.clear(); }

    // The gathering a failure goes to now, or null when a failure is told at once.
    static ReadFailureGathering *current();
    // Takes a failure; one told already, with the same words, is taken once.
    void add(const QString &title, const QString &what, const QString &reason);

    // Shows the box of these failures at once: one failure as "<what> could not be read." and
    // its reason; several with each thing not read named in the summary and the reasons below.
    static void showBox(QWidget *parent, const QString &title, const QStringList &whats,
                        const QStringList &reasons);

private:
    struct Failure
    {
        QString title;
        QString what;
        QString reason;
    };

    QPointer<QWidget> m_parent;
    QList<Failure> m_failures;
    ReadFailureGathering *m_outer = nullptr;
    Takes m_takes;
};

} // namespace TARNCommon
