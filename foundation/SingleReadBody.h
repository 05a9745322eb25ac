#pragma once

#include <QByteArray>
#include <QIODevice>

namespace Kalvex {

// A request body that can be read once and never rewound, so that Qt's HTTP layer cannot
// send its request a second time on a new connection after the first one dropped: the
// request fails instead.
class SingleReadBody : public QIODevice
{
    Q_OBJECT
public:
    SingleReadBody(const QByteArray &data, QObject *parent = nullptr);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    // Rewinding is what a second send needs; it is refused.
    bool reset() override { return false; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    QByteArray m_data;
    qint64 m_position = 0;
};

} // namespace Kalvex
