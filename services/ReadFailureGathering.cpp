#include "ReadFailureGathering.h"

#include "FittedMessageBox.h"
#include "ReadFailure.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

TARNCommon::ReadFailureGathering *innermost = nullptr;

// Reasons longer than this, in lines or in characters, are material to look into rather than
// a reason to read at a glance.
const int LongReasonLines = 6;
const int LongReasonCharacters = 300;
const int LeadCharacters = 120;

bool isLongMaterial(const QString &reason)
{
    return reason.count(QLatin1Char('\n')) >= LongReasonLines || reason.size() > LongReasonCharacters;
}

// The lines of a long reason that can be read at a glance, in their order: not the place in
// the program ("Database::getVenues->49"), nor a line that runs on or names an address (a
// statement, a request), which the details keep.
QString leadOf(const QString &reason)
{
    static const QRegularExpression place(QStringLiteral("^\\S+->\\d+$"));
    const int leadLines = 4;
    QString lead;
    int kept = 0;
    bool blankBefore = false;
    for (const QString &line : reason.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty()) {
            blankBefore = true;
            continue;
        }
        if (place.match(trimmed).hasMatch() || trimmed.size() > LeadCharacters
            || trimmed.contains(QLatin1String("://")))
            continue;
        if (kept > 0)
            lead += QLatin1String(blankBefore ? "\n\n" : "\n");
        lead += trimmed;
        blankBefore = false;
        if (++kept == leadLines)
            break;
    }
    return lead;
}

} // namespace

namespace TARNCommon {

ReadFailureGathering::ReadFailureGathering(QWidget *parent, Takes takes)
    : m_parent(parent), m_outer(takes == ToldFailures ? innermost : nullptr), m_takes(takes)
{
    if (takes == ToldFailures)
        innermost = this;
}

ReadFailureGathering::~ReadFailureGathering()
{
    if (m_takes == ToldFailures)
        innermost = m_outer;
    if (m_outer) {
        for (const Failure &failure : qAsConst(m_failures))
            m_outer->add(failure.title, failure.what, failure.reason);
        return;
    }
    tell();
}

ReadFailureGathering *ReadFailureGathering::current()
{
    // The outermost takes every failure, so that the command shows one box.
    ReadFailureGathering *outermost = innermost;
    while (outermost && outermost->m_outer)
        outermost = outermost->m_outer;
    return outermost;
}

void ReadFailureGathering::add(const QString &title, const QString &what, const QString &reason)
{
    for (const Failure &failure : qAsConst(m_failures))
        if (failure.what == what && failure.reason == reason)
            return;
    m_failures.append({title, what, reason});
}

void ReadFailureGathering::tell()
{
    if (m_failures.isEmpty())
        return;
    const QList<Failure> failures = m_failures;
    m_failures.clear();
    QString title = failures.first().title;
    QStringList whats;
    QStringList reasons;
    for (const Failure &failure : failures) {
        if (failure.title != title)
            title = QCoreApplication::translate("ReadFailure", "Data Not Read");
        whats << failure.what;
        reasons << failure.reason;
    }
    showBox(m_parent, title, whats, reasons);
}

void ReadFailureGathering::showBox(QWidget *parent, const QString &title, const QStringList &whats,
                                   const QStringList &reasons)
{
    QStringList summary;
    for (const QString &what : whats)
        summary << couldNotBeRead(what);
    // A short reason is told in the box's text; long material (a statement, a server's page, a
    // list) stands whole in the details, its first telling line in the text.
    QStringList why;
    QStringList details;
    for (int i = 0; i < whats.size(); ++i) {
        const QString reason = reasons.value(i);
        if (reason.trimmed().isEmpty())
            continue;
        const QString heading = whats.size() == 1 ? QString() : whats.at(i) + QLatin1String(":\n");
        if (isLongMaterial(reason)) {
            why << heading + leadOf(reason);
            details << heading + reason;
        } else {
            why << heading + reason;
        }
    }
    QString text = summary.join(QLatin1Char('\n'));
    if (!why.isEmpty())
        text += QLatin1String("\n\n") + why.join(QLatin1String("\n\n"));
    Kalvex::FittedMessageBox::showBox(parent, QMessageBox::Warning, title, text,
                                      details.join(QLatin1String("\n\n")), QMessageBox::Ok,
                                      QMessageBox::NoButton, Qt::PlainText);
}

} // namespace TARNCommon
