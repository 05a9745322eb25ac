#pragma once

#include <QMap>
#include <QString>

// Writes the demo's deployment file: every key of the example file, with the given values in
// place of its placeholders. Written whole under a temporary name and then renamed, readable
// by the user alone (it holds the demo's keys), so a reader never sees half a file.
class DemoDeploymentFile
{
public:
    [[nodiscard]] static bool write(const QString &exampleFile, const QMap<QString, QString> &values,
                      const QString &path, QString *errorText);
};
