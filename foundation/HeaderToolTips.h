#pragma once

#include <QObject>

class QHeaderView;

namespace Kalvex {

// Shows a header section's whole text as a tool tip when the section is too narrow for it, so
// that a table can keep its set column widths and still be read; a section with a tool tip of
// its own in the model keeps that one.
class HeaderToolTips : public QObject
{
    Q_OBJECT
public:
    // Owned by the header; one call per header is enough, and a second call adds nothing.
    static void install(QHeaderView *header);

    // The length the section needs to show its text whole: text, margins and sort arrow.
    static int sectionTextNeeds(const QHeaderView *header, int logicalIndex);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit HeaderToolTips(QHeaderView *header);

    QHeaderView *m_header;
};

} // namespace Kalvex
