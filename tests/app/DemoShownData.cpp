/*
 * Turns widgets into plain texts and counts, so that a check can ask what a window shows without
 * knowing how it is laid out. One path gathers texts from a widget and its descendants and tests
 * each against the marks that stand for missing data. The other counts data by the kind of widget
 * it is given, leaving out list rows and choices that are such a mark, and asks graphs for their
 * points. No state is kept between calls and no widget is changed. Visibility is not looked at, so
 * a hidden child counts like a shown one.
 */
#include "DemoShownData.h"

#include <qcustomplot.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>

namespace {

// The rows of a model and their children, every cell's display text.
void modelTexts(const QAbstractItemModel *model, const QModelIndex &parent, QStringList *texts)
{
    // Walks depth first: the texts below a row come right after its first cell and before its
    // other cells.
    for (int row = 0; row < model->rowCount(parent); ++row) {
        for (int column = 0; column < model->columnCount(parent); ++column) {
            const QModelIndex index = model->index(row, column, parent);
            const QString text = index.data().toString();
            if (!text.isEmpty())
                *texts << text;
            // Children are looked for under column 0 only, where Qt's tree models hang them, so a
            // subtree is not gathered once for each column.
            if (column == 0 && model->hasChildren(index))
                modelTexts(model, index, texts);
        }
    }
}

} // namespace

QStringList shownTexts(QWidget *widget)
{
    QStringList texts{widget->windowTitle()};
    QList<QWidget *> widgets = widget->findChildren<QWidget *>();
    widgets.prepend(widget);
    // The first matching kind wins, so each widget gives its texts through one branch. The inner
    // field of an editable combo box is a child of its own and is read as a line edit besides.
    for (QWidget *child : qAsConst(widgets)) {
        if (auto *label = qobject_cast<QLabel *>(child))
            texts << label->text();
        else if (auto *edit = qobject_cast<QLineEdit *>(child))
            texts << edit->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(child))
            texts << button->text();
        else if (auto *textEdit = qobject_cast<QTextEdit *>(child))
            texts << textEdit->toPlainText();
        else if (auto *plainEdit = qobject_cast<QPlainTextEdit *>(child))
            texts << plainEdit->toPlainText();
        else if (auto *combo = qobject_cast<QComboBox *>(child))
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        else if (auto *view = qobject_cast<QAbstractItemView *>(child); view && view->model())
            modelTexts(view->model(), QModelIndex(), &texts);
        else if (auto *plot = qobject_cast<QCustomPlot *>(child))
            for (int i = 0; i < plot->plottableCount(); ++i)
                texts << plot->plottable(i)->name();
    }
    // Blank texts are dropped, so the result cannot tell an empty field from one that is not
    // there.
    texts.removeAll(QString());
    return texts;
}

int plotPoints(QCustomPlot *plot)
{
    int points = 0;
    // A plottable without one-dimensional data, such as a colour map, returns null from
    // interface1D and adds no points.
    for (int i = 0; i < plot->plottableCount(); ++i)
        if (QCPPlottableInterface1D *data = plot->plottable(i)->interface1D())
            points += data->dataCount();
    return points;
}

bool isNotReadMark(const QString &text)
{
    // The whole text says so: a row naming data that was read ("Australia (Venue Note(s): Not
    // read)") is data, though a count in it was not read.
    const QString trimmed = text.trimmed();
    // The short marks must be the whole text, so "Unknown venue" stays data, while the longer
    // phrase counts wherever it stands in a sentence.
    return trimmed == QLatin1String("Connection Error") || trimmed == QLatin1String("Unknown")
           || trimmed.compare(QLatin1String("Not read"), Qt::CaseInsensitive) == 0
           || trimmed.contains(QLatin1String("could not be read"), Qt::CaseInsensitive);
}

bool saysNotRead(QWidget *widget)
{
    const QStringList texts = shownTexts(widget);
    return std::any_of(texts.cbegin(), texts.cend(), isNotReadMark);
}

int dataItems(QWidget *widget)
{
    if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
        // A row that says the data could not be had is no data.
        int rows = 0;
        // Only top-level rows count, judged by their first column. A view without a model gives 0.
        for (int row = 0; view->model() && row < view->model()->rowCount(); ++row)
            rows += isNotReadMark(view->model()->index(row, 0).data().toString()) ? 0 : 1;
        return rows;
    }
    if (auto *plot = qobject_cast<QCustomPlot *>(widget))
        return plotPoints(plot);
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        int entries = 0;
        for (int i = 0; i < combo->count(); ++i)
            entries += isNotReadMark(combo->itemText(i)) ? 0 : 1;
        return entries;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return !edit->text().isEmpty() && !isNotReadMark(edit->text()) ? 1 : 0;
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        // A label holding just a whole number counts as that number: "12" gives 12 and "0" gives
        // 0, while "12 rows" is not a number and gives 1 below.
        bool number = false;
        const int value = label->text().toInt(&number);
        if (number)
            return value;
        // A text starting with "<" is taken as markup rather than data and counts 0.
        return !label->text().isEmpty() && !label->text().startsWith(QLatin1Char('<')) && !isNotReadMark(label->text())
                   ? 1
                   : 0;
    }
    int items = 0;
    const auto children = widget->findChildren<QWidget *>();
    // In a panel, labels, lists and combo boxes add nothing themselves; one with two filled
    // fields, one captioned button and a graph of 10 points gives 13.
    for (QWidget *child : children) {
        if (auto *edit = qobject_cast<QLineEdit *>(child))
            items += edit->text().isEmpty() ? 0 : 1;
        else if (auto *button = qobject_cast<QAbstractButton *>(child))
            items += button->text().isEmpty() ? 0 : 1;
        else if (auto *plot = qobject_cast<QCustomPlot *>(child))
            items += plotPoints(plot);
    }
    return items;
}

