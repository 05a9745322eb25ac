/*
 * Takes a snapshot of what a window's named views show and compares the snapshot of a failed read
 * with that of a good one. The comparison looks for blanks, zeros and missing rows that a user
 * could take for real data because no mark says otherwise. Object names tie everything together:
 * they key the texts, row counts, marks and filters, and a list's columns add their header to the
 * name. Other checks work on the live window, finding data left standing under a mark or a message
 * box too large for its screen.
 */
#include "DemoViewChecks.h"

#include "DemoShownData.h"
#include "NotReadMarkText.h"
#include "ReadFailure.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>

namespace {

// A row that says, in any of its cells, that its data was not read shows no data.
void addColumns(const QAbstractItemModel *model, const QModelIndex &parent, const QString &view, ShownData *shown)
{
    // The cells are held back until the whole row is read, since a later column may hold the words
    // that rule the row out.
    for (int row = 0; row < model->rowCount(parent); ++row) {
        QMap<QString, QString> cells;
        bool saysNotRead = false;
        for (int column = 0; column < model->columnCount(parent); ++column) {
            const QModelIndex index = model->index(row, column, parent);
            const QString header = model->headerData(column, Qt::Horizontal).toString().simplified();
            const QString text = index.data().toString();
            // The key is the view's name, a space and the quoted header, or the column number
            // where there is no header: list "Name" or list "2". passingForDataByView cuts it at
            // the first space to get the view back, so object names must hold no space.
            cells.insert(QStringLiteral("%1 \"%2\"").arg(view, header.isEmpty() ? QString::number(column) : header), text);
            saysNotRead |= text.contains(TARNCommon::notReadText(), Qt::CaseInsensitive)
                           || text.contains(QLatin1String("could not be read"), Qt::CaseInsensitive);
            // Child rows are judged on their own and added under the same view name, even if the
            // parent row turns out to say it was not read.
            if (column == 0 && model->hasChildren(index))
                addColumns(model, index, view, shown);
        }
        for (auto cell = cells.cbegin(); !saysNotRead && cell != cells.cend(); ++cell)
            shown->places[cell.key()] << cell.value();
    }
}

// Of the texts, the one that begins most like text: the text that stood in its place.
QString mostAlike(const QString &text, QStringList texts)
{
    const auto sharedStart = [&text](const QString &other) {
        int length = 0;
        while (length < qMin(text.size(), other.size()) && text.at(length) == other.at(length))
            ++length;
        return length;
    };
    // Sorting first makes ties come out alphabetically; the texts come from a set, whose order is
    // not fixed, and the stable sort then keeps that order among equals. For "Total 0", "Total 14"
    // shares six characters and beats "Sum 3". With no texts the result is empty.
    texts.sort();
    std::stable_sort(texts.begin(), texts.end(),
                     [&sharedStart](const QString &a, const QString &b) { return sharedStart(a) > sharedStart(b); });
    return texts.value(0);
}

} // namespace

bool holdsNothingFigure(const QString &text)
{
    // Takes only figures that stand alone: "0", "-3" and "0.00" count, while the digits in
    // "10:00", "2026-01-05" or "v0" do not, being parts of a time, a date or a word.
    static const QRegularExpression number(QStringLiteral("(?<![\\w.\\-/:])-?\\d+(?:\\.\\d+)?(?![\\w/:])"));
    // One figure of zero or less is enough, so "12 read, 0 left" counts as holding nothing.
    for (auto match = number.globalMatch(text); match.hasNext();)
        if (match.next().captured().toDouble() <= 0)
            return true;
    return false;
}

QString figureText(QWidget *view)
{
    if (auto *edit = qobject_cast<QLineEdit *>(view))
        return edit->text();
    if (auto *label = qobject_cast<QLabel *>(view))
        return label->text();
    if (auto *combo = qobject_cast<QComboBox *>(view))
        return combo->currentText();
    // Lists and other widgets have no single figure; callers get an empty text for them.
    return QString();
}

bool figureSaysNotRead(QWidget *view)
{
    return figureText(view).contains(TARNCommon::notReadText(), Qt::CaseInsensitive) || !notReadMarkText(view).isEmpty();
}

bool markedNotRead(QWidget *view)
{
    if (TARNCommon::isNotRead(view) || figureSaysNotRead(view))
        return true;
    const auto inner = view->findChildren<QWidget *>();
    // A mark on a descendant marks the view as well, so a list is marked when the mark sits on a
    // widget inside it.
    return std::any_of(inner.cbegin(), inner.cend(), [](QWidget *child) {
        return TARNCommon::isNotRead(child) || !notReadMarkText(child).isEmpty();
    });
}

QList<QWidget *> dataViews(QWidget *window)
{
    QList<QWidget *> views;
    const auto widgets = window->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        const QString name = widget->objectName();
        // The name is the key in ShownData, so an unnamed widget cannot be followed between runs.
        // Names starting with "qt_" belong to Qt's own inner widgets, and header views must be
        // ruled out here because they are item views too.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || name == QLatin1String("labelNotRead")
            || qobject_cast<QHeaderView *>(widget))
            continue;
        if (qobject_cast<QAbstractItemView *>(widget) || qobject_cast<QLineEdit *>(widget)
            || qobject_cast<QLabel *>(widget) || qobject_cast<QComboBox *>(widget))
            views << widget;
    }
    return views;
}

QString dataUnderMark(QWidget *view)
{
    if (auto *list = qobject_cast<QAbstractItemView *>(view)) {
        // dataItems gives 0 for a view without a model, so the model exists wherever its first
        // cell is quoted. Rows that are themselves a mark do not count as data.
        const int rows = dataItems(list);
        return rows > 0 ? QStringLiteral("%1 rows (\"%2\")").arg(rows).arg(list->model()->index(0, 0).data().toString())
                        : QString();
    }
    return figureText(view).isEmpty() || figureSaysNotRead(view) ? QString() : QStringLiteral("\"%1\"").arg(figureText(view));
}

ShownData shownData(QWidget *window)
{
    ShownData shown;
    for (QWidget *view : dataViews(window)) {
        const QString name = view->objectName();
        // A view in a part of the window marked as a whole (a form's settings) is covered by
        // that mark.
        bool covered = false;
        // Climbs from the view's parent and stops below the window, so a mark on the window itself
        // does not cover its views.
        for (QWidget *part = view->parentWidget(); part && part != window && !covered; part = part->parentWidget())
            covered = TARNCommon::isNotRead(part) || !notReadMarkText(part).isEmpty();
        if (covered || markedNotRead(view))
            shown.marked.insert(name);
        auto *list = qobject_cast<QAbstractItemView *>(view);
        if (!list) {
            shown.places[name] << figureText(view);
        } else if (list->model()) {
            // Counts top-level rows only, while addColumns goes down into child rows too, so a
            // tree may have more texts under a column than rows here.
            shown.rows.insert(name, list->model()->rowCount());
            addColumns(list->model(), QModelIndex(), name, &shown);
            const QMap<QString, DemoListFilter> filters = DemoListFilter::filtersOf(list);
            for (auto filter = filters.cbegin(); filter != filters.cend(); ++filter)
                shown.filters.insert(name + QLatin1Char('>') + filter.key(), filter.value());
        }
    }
    return shown;
}

QStringList unreadPassingForData(const ShownData &failed, const ShownData &read)
{
    const QMap<QString, QStringList> byView = passingForDataByView(failed, read);
    QStringList faults;
    // Gives one sentence for each view: its first finding, and how many others there were. Three
    // findings read as the first "(and 2 more like it)".
    for (auto view = byView.cbegin(); view != byView.cend(); ++view)
        faults << QStringLiteral("%1%2, with no mark \"%3\"")
                      .arg(view.value().first(),
                           view.value().size() > 1 ? QStringLiteral(" (and %1 more like it)").arg(view.value().size() - 1) : QString(),
                           TARNCommon::notReadText());
    return faults;
}

QMap<QString, QStringList> passingForDataByView(const ShownData &failed, const ShownData &read)
{
    QMap<QString, QStringList> byView;
    for (auto place = failed.places.cbegin(); place != failed.places.cend(); ++place) {
        const QString view = place.key().section(QLatin1Char(' '), 0, 0);
        const auto readPlace = read.places.constFind(place.key());
        // A marked view has told the user, and a place not in the good run has nothing to compare
        // with. A list with more rows than the good run is skipped too, as added rows may bring
        // blanks of their own. Fields have no row entry, so they compare 0 with 0 and go on.
        if (failed.marked.contains(view) || readPlace == read.places.cend()
            || failed.rows.value(view) > read.rows.value(view))
            continue;
        QStringList told;
        for (const QString &text : place.value()) {
            // Only blanks and figures of zero or less can pass for missing data, and only if there
            // are more of them than in the good run: "0" five times against two is reported, two
            // against two is not. told keeps a repeated text to one finding.
            if (told.contains(text) || (!text.isEmpty() && !holdsNothingFigure(text))
                || place.value().count(text) <= readPlace.value().count(text))
                continue;
            told << text;
            // Suggests what the text replaced, choosing among those that showed in the good run
            // and are gone now.
            const QString readText = mostAlike(text, QSet<QString>(readPlace.value().cbegin(), readPlace.value().cend())
                                                         .subtract(QSet<QString>(place.value().cbegin(), place.value().cend()))
                                                         .values());
            byView[view] << QStringLiteral("%1 %2 %3 times, with its data read %4 times%5")
                                .arg(place.key(), text.isEmpty() ? QStringLiteral("is blank") : QStringLiteral("shows \"%1\"").arg(text))
                                .arg(place.value().count(text)).arg(readPlace.value().count(text))
                                .arg(readText.isEmpty() ? QString() : QStringLiteral(" (read, it shows \"%1\")").arg(readText));
        }
    }
    // Fewer rows than in the good run is a finding unless the list is marked; a list that the
    // failed run does not have at all is not reported. These come after the findings on texts, so
    // the summary quotes a text first.
    for (auto view = read.rows.cbegin(); view != read.rows.cend(); ++view)
        if (failed.rows.contains(view.key()) && failed.rows.value(view.key()) < view.value() && !failed.marked.contains(view.key()))
            byView[view.key()] << QStringLiteral("%1 lists %2 rows, read %3").arg(view.key()).arg(failed.rows.value(view.key())).arg(view.value());
    return byView;
}

QAbstractButton *detailsButton(QMessageBox *box)
{
    const auto buttons = box->buttons();
    // Qt renames this button to "Hide Details..." once the details are open, so null is returned
    // then, as it is for a box without details.
    for (QAbstractButton *button : buttons)
        if (box->buttonRole(button) == QMessageBox::ActionRole && button->text().startsWith(QLatin1String("Show Details")))
            return button;
    return nullptr;
}

QString boxTooLarge(QMessageBox *box, const QString &state)
{
    // The available area leaves out task bars and the like, and the frame size includes the title
    // bar and borders. The state goes right behind the quoted title, so it must bring its own
    // leading space.
    const QRect room = box->screen()->availableGeometry();
    const QSize size = box->frameGeometry().size();
    if (size.width() <= room.width() && size.height() <= room.height())
        return QString();
    return QStringLiteral("the box \"%1\"%2 is %3x%4 px, larger than the %5x%6 px free on its screen")
        .arg(box->windowTitle(), state)
        .arg(size.width()).arg(size.height()).arg(room.width()).arg(room.height());
}

QStringList dataUnderMarks(QWidget *window)
{
    QStringList faults;
    for (QWidget *view : dataViews(window)) {
        // Only a mark on the view or inside it counts here; unlike in shownData, a mark on a
        // surrounding part does not.
        const QString held = markedNotRead(view) ? dataUnderMark(view) : QString();
        if (!held.isEmpty())
            faults << QStringLiteral("%1 is marked not read but still shows %2").arg(view->objectName(), held);
    }
    return faults;
}

