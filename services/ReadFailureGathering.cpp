#include "ReadFailureGathering.h"

#include "FittedMessageBox.h"
#include "MessageMaterial.h"
#include "ReadFailure.h"

#include <QCoreApplication>
#include <QSet>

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

// The lines of a long reason that can be read at a glance, in their order: its own words
// without the material (see MessageMaterial), and not a line that runs on.
QString leadOf(const QString &readable)
{
    const int leadLines = 4;
    QString lead;
    int kept = 0;
    bool blankBefore = false;
    for (const QString &line : readable.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty()) {
            blankBefore = true;
            continue;
        }
        if (trimmed.size() > LeadCharacters)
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
    // Each reason is told once in the box's text, in the words a user reads at a glance, and
    // names the things it kept from being read where it was not all of them: the sizes of many
    // backups failing alike are one reason. Material (a statement, an address, a server's page,
    // a list) stands whole in the details, under what it kept from being read.
    QStringList reasonsTold;
    QList<QStringList> whatsOfReason;
    QStringList details;
    for (int i = 0; i < whats.size(); ++i) {
        const QString reason = reasons.value(i);
        if (reason.trimmed().isEmpty())
            continue;
        const Kalvex::MessageMaterial parts = Kalvex::MessageMaterial::split(reason);
        if (isLongMaterial(reason) || !parts.material.isEmpty())
            details << (whats.size() == 1 ? QString() : whats.at(i) + QLatin1String(":\n")) + reason;
        const QString told = isLongMaterial(reason) ? leadOf(parts.readable) : parts.readable;
        if (told.trimmed().isEmpty())
            continue;
        const int at = reasonsTold.indexOf(told);
        if (at < 0) {
            reasonsTold << told;
            whatsOfReason << QStringList{whats.at(i)};
        } else if (!whatsOfReason[at].contains(whats.at(i))) {
            whatsOfReason[at] << whats.at(i);
        }
    }
    QStringList why;
    const int distinctWhats = QSet<QString>(whats.cbegin(), whats.cend()).size();
    for (int i = 0; i < reasonsTold.size(); ++i) {
        const bool ofAll = reasonsTold.size() == 1 && whatsOfReason.at(i).size() == distinctWhats;
        why << (ofAll ? QString() : whatsOfReason.at(i).join(QStringLiteral(", ")) + QLatin1String(":\n"))
                   + reasonsTold.at(i);
    }
    QString text = summary.join(QLatin1Char('\n'));
    if (!why.isEmpty())
        text += QLatin1String("\n\n") + why.join(QLatin1String("\n\n"));
    Kalvex::FittedMessageBox::showBox(parent, QMessageBox::Warning, title, text,
                                      details.join(QLatin1String("\n\n")), QMessageBox::Ok,
                                      QMessageBox::NoButton, Qt::PlainText);
}

} // namespace TARNCommon
