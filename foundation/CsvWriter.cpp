/*
 * Turns a table view or lists of fields into comma-separated text and saves it. The text is built
 * from the inside out: field quotes one value, line joins the values, and tableLines makes the
 * header and the rows from the view's model. The finished lines then go to writeFile, or to
 * writeFileAndOpen, which adds the message box and the opening.
 */
#include "CsvWriter.h"

#include "DesktopOpener.h"
#include "FittedMessageBox.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QTableView>
#include <QUrl>

namespace Kalvex {

namespace {
const QString LineBreak = QStringLiteral("\r\n");
}

QString CsvWriter::field(const QString &text)
{
    const bool needsQuotes = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"'))
                             || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!needsQuotes)
        return text;
    QString quoted = text;
    // The inner quotes are doubled before the outer pair is added, or the outer pair would be
    // doubled too. The text 5" pipe, large becomes "5"" pipe, large".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString CsvWriter::line(const QStringList &fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString &text : fields)
        quoted.append(field(text));
    return quoted.join(QLatin1Char(','));
}

QStringList CsvWriter::tableLines(const QTableView *view)
{
    QStringList lines;
    const QAbstractItemModel *model = view ? view->model() : nullptr;
    // A null view, a view without a model and a model without rows all give an empty list, without
    // even a header line.
    if (!model || model->rowCount() == 0)
        return lines;

    // The visible columns are picked once, so the header and every row hold the same fields in the
    // same order.
    QList<int> columns;
    for (int column = 0; column < model->columnCount(); ++column) {
        if (!view->isColumnHidden(column))
            columns.append(column);
    }

    QStringList header;
    for (int column : columns)
        header.append(model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    lines.append(line(header));

    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList values;
        for (int column : columns) {
            // A missing value (SQL NULL) is an empty field, not the "0" its text would be.
            const auto value = model->index(row, column).data(Qt::DisplayRole);
            values.append(value.isNull() ? QString() : value.toString());
        }
        lines.append(line(values));
    }
    return lines;
}

bool CsvWriter::writeFile(const QString &path, const QStringList &lines, QString *errorText)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        // The result of write needs no test of its own: QSaveFile remembers a failed write and
        // commit then returns false. Until commit succeeds the data sits in a temporary file, so a
        // failure leaves an existing file at path as it was.
        file.write(lines.join(LineBreak).toUtf8());
        if (file.commit())
            return true;
    }
    if (errorText) {
        *errorText = QCoreApplication::translate("Kalvex::CsvWriter",
                                                 "The file %1 could not be written: %2")
                         .arg(QDir::toNativeSeparators(path), file.errorString());
    }
    return false;
}

bool CsvWriter::writeFileAndOpen(const QString &path, const QStringList &lines, QWidget *parent)
{
    QString errorText;
    if (!writeFile(path, lines, &errorText)) {
        FittedMessageBox::critical(parent,
                                   QCoreApplication::translate("Kalvex::CsvWriter", "Export Error"),
                                   errorText, QMessageBox::Ok);
        return false;
    }
    return DesktopOpener::openFile(path, parent);
}

} // namespace Kalvex
