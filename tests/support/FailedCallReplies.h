#pragma once

#include "FakeHttpServer.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

// Replies of the API server whose HTTP status alone (an error, or a redirect) tells the
// failure: the body says nothing of it, or says success. A client that decides on the body would take each as a
// good read; each must fail it, with the server's message where the body gives one and the
// status. Tests add one row per reply to their own tables.
struct FailedCallReply
{
    QString tag;
    FakeReply reply;
    // A regular expression that the reason told to the user matches.
    QString told;
    // The part of the reason that names the status ("HTTP status 500").
    QString status;
    // The server's own words in the body, which the reason begins with; empty where none.
    QString serverMessage;
};

// The bodies carry resource as their "resource", so that a client that reads the body alone
// finds what it asked for.
QList<FailedCallReply> failedCallReplies(const QJsonValue &resource = QJsonArray());

// Healthy replies (status 200, success) whose "resource" is no list: an object, a text, a
// number. A client that reads its list straight from the resource would take each as an empty
// list, that is as no data; each must fail its read, told with the reason given.
struct NotAListReply
{
    QString tag;
    FakeReply reply;
    QString reason;
};

QList<NotAListReply> notAListReplies();

// Healthy replies that do not carry their list at all: without "resource", or with null for
// it. A client that takes a list it was not given for an empty one reads each as no data; each
// must fail its read, told with the reason given (the member, and that it is not there).
QList<NotAListReply> listNotCarriedReplies();
