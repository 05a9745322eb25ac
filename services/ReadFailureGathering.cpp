#include "ReadFailureGathering.h"

#include "FittedMessageBox.h"
#include "ReadFailure.h"

#include <QCoreApplication>

namespace {

TARNCommon::ReadFailureGathering *innermost = nullptr;

} // namespace

namespace TARNCommon {

ReadFailureGathering::ReadFailureGathering(QWidget *parent) : m_parent(parent), m_outer(innermost)
{
    innermost = this;
}

ReadFailureGathering::~ReadFailureGathering()
{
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
    QStringList why;
    if (whats.size() == 1) {
        why << reasons.value(0);
    } else {
        // Each reason under the name of what it kept from being read.
        for (int i = 0; i < whats.size(); ++i)
            why << QStringLiteral("%1:\n%2").arg(whats.at(i), reasons.value(i));
    }
    why.removeAll(QString());
    QString text = summary.join(QLatin1Char('\n'));
    if (!why.isEmpty())
        text += QLatin1String("\n\n") + why.join(QLatin1String("\n\n"));
    Kalvex::FittedMessageBox::showBox(parent, QMessageBox::Warning, title, text, QString(),
                                      QMessageBox::Ok, QMessageBox::NoButton, Qt::PlainText);
}

} // namespace TARNCommon
