#pragma once

#include "FakeHttpServer.h"

#include <QJsonObject>
#include <QString>

// How the stand-ins name a request they received, so that whoever watches them can tell one
// kind of request from another and pick one out: the method and the path (its numbers as "#",
// so that a day or an id in it leaves the name alone), the fixed form and query values that
// the route answering it matches on ("action=getAllCampaigns"), and for a remote query the
// statement at a glance ("SELECT FROM StaffSignon_1"). Never a value the request carried
// itself, which may be a key. It also tells whether the request only reads: a GET, a route
// marked "reads", or a remote query that only reads.
class RequestDescription
{
public:
    RequestDescription(const FakeRequest &request, const QJsonObject &route);

    QString text() const { return m_text; }
    bool reads() const { return m_reads; }
    // The path and query as received, with the values of the items that carry keys hidden:
    // which record or venue the request asked for.
    QString target() const { return m_target; }

private:
    QString m_text;
    QString m_target;
    bool m_reads = false;
};
