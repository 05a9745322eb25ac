#include "FittedMessageBox.h"

#include "DatabaseWaitWords.h"
#include "MessageMaterial.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTextDocument>

namespace {

// A single line longer than this is cut, its whole text kept in the details.
const int ShortestCutLine = 80;

QString withDetailsBefore(const QString &moved, const QString &details)
{
    return details.isEmpty() ? moved : moved + QLatin1Char('\n') + details;
}

} // namespace

namespace Kalvex {

FittedMessageBox::FittedMessageBox(Icon icon, const QString &title, const QString &summary,
                                   const QString &details, StandardButtons buttons,
                                   QWidget *parent)
    : QMessageBox(icon, title, summary, buttons, parent)
{
    // Its text is the program's words around texts from servers and the database, which are
    // shown as written, never read as markup; a box of the program's own markup asks for it.
    setTextFormat(Qt::PlainText);
    if (!details.isEmpty())
        setDetailedText(details);
}

QMessageBox::StandardButton FittedMessageBox::showBox(QWidget *parent, Icon icon,
                                                      const QString &title,
                                                      const QString &summary,
                                                      const QString &details,
                                                      StandardButtons buttons,
                                                      StandardButton defaultButton,
                                                      Qt::TextFormat format)
{
    FittedMessageBox box(icon, title, summary, details, NoButton, parent);
    box.setTextFormat(format);
    // As QMessageBox's own functions: the buttons in their standard order, the default one
    // the one asked for, else the first that accepts.
    auto *buttonBox = box.findChild<QDialogButtonBox *>();
    for (uint mask = FirstButton; mask <= LastButton; mask <<= 1) {
        const uint standard = buttons & mask;
        if (!standard)
            continue;
        QPushButton *button = box.addButton(static_cast<StandardButton>(standard));
        if (box.defaultButton())
            continue;
        if ((defaultButton == NoButton && buttonBox
             && buttonBox->buttonRole(button) == QDialogButtonBox::AcceptRole)
            || (defaultButton != NoButton && standard == uint(defaultButton)))
            box.setDefaultButton(button);
    }
    if (box.exec() == -1)
        return Cancel;
    return box.standardButton(box.clickedButton());
}

QMessageBox::StandardButton FittedMessageBox::information(QWidget *parent, const QString &title,
                                                          const QString &summary,
                                                          StandardButtons buttons,
                                                          StandardButton defaultButton)
{
    return showBox(parent, Information, title, summary, QString(), buttons, defaultButton);
}

QMessageBox::StandardButton FittedMessageBox::warning(QWidget *parent, const QString &title,
                                                      const QString &summary,
                                                      StandardButtons buttons,
                                                      StandardButton defaultButton)
{
    return showBox(parent, Warning, title, summary, QString(), buttons, defaultButton);
}

QMessageBox::StandardButton FittedMessageBox::critical(QWidget *parent, const QString &title,
                                                       const QString &summary,
                                                       StandardButtons buttons,
                                                       StandardButton defaultButton)
{
    return showBox(parent, Critical, title, summary, QString(), buttons, defaultButton);
}

QMessageBox::StandardButton FittedMessageBox::question(QWidget *parent, const QString &title,
                                                       const QString &summary,
                                                       StandardButtons buttons,
                                                       StandardButton defaultButton)
{
    return showBox(parent, Question, title, summary, QString(), buttons, defaultButton);
}

void FittedMessageBox::showEvent(QShowEvent *event)
{
    if (!m_materialMoved) {
        m_materialMoved = true;
        moveMaterialToDetails();
    }
    // QMessageBox takes its size here, from its text; only then is it known whether it fits.
    QMessageBox::showEvent(event);
    bool moved = false;
    while (!fits() && moveOverflowToDetails())
        moved = true;
    // Centred over a parent larger than the screen, or shrunk from a size that did not fit, it
    // is placed anew, on the screen.
    if (moved || !screen()->availableGeometry().contains(frameGeometry()))
        centreOnParentOrScreen();
}

void FittedMessageBox::moveMaterialToDetails()
{
    // Markup is split by its tags, not by lines.
    if (textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text())))
        return;
    // A wait of the database that ended a statement is told in the program's words, alike in
    // every box; the database's own text is material.
    const MessageMaterial parts =
        DatabaseWaitWords::named(MessageMaterial::split(text()), detailedText());
    if (parts.material.isEmpty()) {
        if (parts.readable != text())
            setText(parts.readable);
        return;
    }
    // A text that was all material still says where to look.
    setText(parts.readable.trimmed().isEmpty()
                ? tr("Show the details to see what went wrong.")
                : parts.readable);
    // What the details hold already is not told twice.
    if (!detailedText().contains(parts.material))
        setDetailedText(withDetailsBefore(parts.material, detailedText()));
}

bool FittedMessageBox::fits() const
{
    const QRect area = screen()->availableGeometry();
    const int detailsHeight = detailedText().isEmpty() ? 0 : DetailsAllowance;
    return height() + FrameAllowance + detailsHeight <= area.height()
           && width() + FrameAllowance <= area.width();
}

bool FittedMessageBox::moveOverflowToDetails()
{
    QStringList lines = text().split(QLatin1Char('\n'));
    // Blank lines at the end say nothing; they go first.
    while (lines.size() > 1 && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (lines.size() > 1) {
        const QString last = lines.takeLast();
        setDetailedText(withDetailsBefore(last, detailedText()));
        while (lines.size() > 1 && lines.last().trimmed().isEmpty())
            lines.removeLast();
        setText(lines.join(QLatin1Char('\n')));
        return true;
    }
    // One line that alone is too long: its beginning stays, the whole of it is in the details.
    if (m_cutLine.isEmpty()) {
        if (lines.value(0).size() <= ShortestCutLine)
            return false;
        m_cutLine = lines.value(0);
        setDetailedText(withDetailsBefore(m_cutLine, detailedText()));
    }
    const int shown = text().size() - 1;
    if (shown <= ShortestCutLine)
        return false;
    setText(m_cutLine.left(qMax(ShortestCutLine, shown / 2)) + QChar(0x2026));
    return true;
}

void FittedMessageBox::centreOnParentOrScreen()
{
    const QRect area = screen()->availableGeometry();
    const QWidget *over = parentWidget() ? parentWidget()->window() : nullptr;
    const QPoint centre = over && over->isVisible() ? over->frameGeometry().center() : area.center();
    QRect placed(QPoint(), frameGeometry().size());
    placed.moveCenter(centre);
    placed.moveLeft(qBound(area.left(), placed.left(), qMax(area.left(), area.right() - placed.width())));
    placed.moveTop(qBound(area.top(), placed.top(), qMax(area.top(), area.bottom() - placed.height())));
    move(placed.topLeft());
}

} // namespace Kalvex
