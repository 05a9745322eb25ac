/*
 * Checks that values put into a URL stay data: whatever they hold, they fill one path segment,
 * object key or query item, or the whole URL is refused. Each test chains calls on a maker and
 * finishes with a host, a web address or the bare encoded path, then compares the encoded bytes
 * with hand-written ones. A refusal is remembered by the maker along the chain; the finishing call
 * then gives an empty URL and hands the reason out through a pointer. In the data tables an empty
 * expected URL or segment marks such a refusal.
 */
#include "TestEnvironment.h"
#include "UrlMaker.h"

#include <QtCrypto>
#include <QtTest>

using Kalvex::UrlMaker;

// The one way the program makes a URL from values. The expected texts are written out by hand
// (a path segment keeps the unreserved characters of RFC 3986, ":" and "@"; a storage key keeps
// A-Za-z0-9-_.~ alone, as the storage's rule says), not computed by Qt.
class TestUrlMaker : public QObject
{
    Q_OBJECT

private slots:
    // The two encodings differ over ":" and "@", which a segment keeps and an object key writes as
    // %3A and %40. The "path characters" row is the one that shows it.
    void valuesAreOneSegmentOrRefused_data()
    {
        QTest::addColumn<QString>("value");
        // The encoded segment and the encoded object key; empty where the value is refused.
        QTest::addColumn<QByteArray>("segment");
        QTest::addColumn<QByteArray>("objectKey");
        QTest::newRow("plain id") << "d-12_ab.c~Z" << QByteArray("d-12_ab.c~Z") << QByteArray("d-12_ab.c~Z");
        // One or two dots alone are refused because they mean "this folder" and "the folder above"
        // in a URL path: api/Things/../more would become api/more. Three dots have no such meaning
        // and pass.
        QTest::newRow("two dots") << ".." << QByteArray() << QByteArray();
        QTest::newRow("one dot") << "." << QByteArray() << QByteArray();
        QTest::newRow("nothing") << "" << QByteArray() << QByteArray();
        QTest::newRow("question mark") << "tarn_a_2026?/tarn_a_2099" << QByteArray("tarn_a_2026%3F%2Ftarn_a_2099")
                                       << QByteArray("tarn_a_2026%3F%2Ftarn_a_2099");
        QTest::newRow("hash") << "a#b" << QByteArray("a%23b") << QByteArray("a%23b");
        // Two dots inside a longer value are accepted, since the slash after them becomes %2F and
        // the value stays one segment.
        QTest::newRow("slash") << "../x" << QByteArray("..%2Fx") << QByteArray("..%2Fx");
        // The percent sign is itself encoded to %25. Left as it was, "%41" would read back as the
        // letter A and the value would come out as "50A".
        QTest::newRow("percent") << "50%41" << QByteArray("50%2541") << QByteArray("50%2541");
        QTest::newRow("blank") << "New Zealand" << QByteArray("New%20Zealand") << QByteArray("New%20Zealand");
        // The character is encoded byte by byte from its UTF-8 form, so one character gives four
        // escapes; the blank becomes %20, not "+".
        QTest::newRow("four-byte character") << QStringLiteral("\U0001F388 1") << QByteArray("%F0%9F%8E%88%201")
                                             << QByteArray("%F0%9F%8E%88%201");
        QTest::newRow("path characters") << "2026-10-04T02:30:00+10@a!$&'()*,;="
                                         << QByteArray("2026-10-04T02:30:00%2B10@a%21%24%26%27%28%29%2A%2C%3B%3D")
                                         << QByteArray("2026-10-04T02%3A30%3A00%2B10%40a%21%24%26%27%28%29%2A%2C%3B%3D");
        QTest::newRow("dots within") << "..." << QByteArray("...") << QByteArray("...");
    }

    void valuesAreOneSegmentOrRefused()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, segment);
        QFETCH(QByteArray, objectKey);

        QString refusal;
        // The value sits between fixed steps, so a value that spilled out of its segment would
        // shift or swallow the "more" behind it.
        const QUrl url = UrlMaker("api/Things").segment(value).steps("more").onHost(QStringLiteral("h.test:8443"), &refusal);
        const UrlMaker key = UrlMaker().objectKey(QStringLiteral("tarn-backups")).objectKey(value);
        // Segment and key refuse the same values with the same text, so one empty column decides
        // for both.
        if (segment.isEmpty()) {
            QVERIFY(url.isEmpty());
            // A missing value gets a message of its own, as there is nothing to quote.
            QVERIFY2(refusal.contains(value.isEmpty() ? QStringLiteral("An id is missing")
                                                      : QStringLiteral("\"%1\" is not an id").arg(value)),
                     qPrintable(refusal));
            QVERIFY(key.refused());
            QCOMPARE(key.refusal(), refusal);
            return;
        }
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
        QCOMPARE(url.toEncoded(), "https://h.test:8443/api/Things/" + segment + "/more");
        // The value reads back whole from its one segment.
        const QStringList segments = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
        // The path "/api/Things/value/more" splits into an empty part, "api", "Things", the value
        // and "more": five parts, with the value at index 3. It has to be split while fully
        // encoded; decoded first, the value "../x" would bring a slash of its own and make six.
        QCOMPARE(segments.size(), 5);
        QCOMPARE(QUrl::fromPercentEncoding(segments.at(3).toLatin1()), value);

        QVERIFY(!key.refused());
        // The path can be had without a host, and then begins with a slash.
        QCOMPARE(key.encodedPath().toLatin1(), "/tarn-backups/" + objectKey);
        QCOMPARE(UrlMaker().objectKey(value).onHost(QStringLiteral("h.test")).toEncoded(), "https://h.test/" + objectKey);
    }

    // The first refusal stands, whatever follows, and reaches a maker it is appended to.
    void refusalStandsThroughAppend()
    {
        UrlMaker call("getTrainingDocument");
        // The empty value would be refused too, with the "missing" text, but the reason already
        // held for ".." is not replaced.
        call.segment(QStringLiteral("..")).segment(QString());
        QCOMPARE(call.refusal(), QStringLiteral("\"..\" is not an id: nothing was asked for."));
        UrlMaker whole("api");
        // The outer maker has no fault of its own; what it reports comes from the appended one.
        whole.segment(QStringLiteral("TrainingDocuments")).append(call);
        QVERIFY(whole.refused());
        QCOMPARE(whole.refusal(), call.refusal());
        QString refusal;
        QVERIFY(whole.onHost(QStringLiteral("h.test"), &refusal).isEmpty());
        QCOMPARE(refusal, call.refusal());
    }

    // The program's own steps: as written, a final "/" kept, an empty text adding nothing.
    void fixedSteps_data()
    {
        QTest::addColumn<QByteArray>("steps");
        QTest::addColumn<QByteArray>("url");
        QTest::newRow("with id") << QByteArray("api/Staff/getStadiumStaffDetails/12")
                                 << QByteArray("https://h.test:8443/api/Staff/getStadiumStaffDetails/12");
        QTest::newRow("without id") << QByteArray("api/Equipment") << QByteArray("https://h.test:8443/api/Equipment");
        // A leading slash in the steps is not doubled behind the host.
        QTest::newRow("leading slash") << QByteArray("/scripts/lookup.php")
                                       << QByteArray("https://h.test:8443/scripts/lookup.php");
        QTest::newRow("final slash") << QByteArray("tarn-admin/tutorial/") << QByteArray("https://h.test:8443/tarn-admin/tutorial/");
        // Without steps there is no path at all, not even a slash; endWithSlash() on an empty
        // maker is what adds one.
        QTest::newRow("none") << QByteArray("") << QByteArray("https://h.test:8443");
    }

    void fixedSteps()
    {
        QFETCH(QByteArray, steps);
        QFETCH(QByteArray, url);
        QCOMPARE(UrlMaker(steps.constData()).onHost(QStringLiteral("h.test:8443")).toEncoded(), url);
        QCOMPARE(UrlMaker().endWithSlash().onHost(QStringLiteral("h.test:8443")).toEncoded(),
                 QByteArray("https://h.test:8443/"));
    }

    // A host from the configuration goes in as a host with its port, never as text of the URL.
    void hosts_data()
    {
        QTest::addColumn<QString>("host");
        // The URL of the path "/x"; empty where the host is refused.
        QTest::addColumn<QByteArray>("url");
        QTest::newRow("name and port") << "h.test:8443" << QByteArray("https://h.test:8443/x");
        QTest::newRow("address and port") << "127.0.0.1:4443" << QByteArray("https://127.0.0.1:4443/x");
        QTest::newRow("IPv6 and port") << "[::1]:4443" << QByteArray("https://[::1]:4443/x");
        // Host names do not depend on case, so the URL carries the lower-case form.
        QTest::newRow("capitals") << "Api.Example.TEST" << QByteArray("https://api.example.test/x");
        QTest::newRow("empty") << "" << QByteArray();
        // These texts hold a path, a user, a scheme or a query. Pasted into the URL they would
        // change its other parts, so the host is refused as a whole, not trimmed to the piece that
        // fits.
        QTest::newRow("with a path") << "h.test/other" << QByteArray();
        QTest::newRow("with a user") << "user@h.test" << QByteArray();
        QTest::newRow("with a scheme") << "https://h.test" << QByteArray();
        QTest::newRow("with a query") << "h.test?x=1" << QByteArray();
        QTest::newRow("with a blank") << "h test" << QByteArray();
        // Ports run from 1 to 65535; the rows take the first value outside at either end. A colon
        // with no number after it is refused, not read as the default port.
        QTest::newRow("port 0") << "h.test:0" << QByteArray();
        QTest::newRow("port beyond") << "h.test:65536" << QByteArray();
        QTest::newRow("port missing") << "h.test:" << QByteArray();
        QTest::newRow("port of words") << "h.test:https" << QByteArray();
    }

    void hosts()
    {
        QFETCH(QString, host);
        QFETCH(QByteArray, url);
        QString refusal;
        const QUrl made = UrlMaker("x").onHost(host, &refusal);
        // A refused host gives an empty URL, whose encoded form equals the empty bytes of the row.
        QCOMPARE(made.toEncoded(), url);
        if (url.isEmpty())
            QCOMPARE(refusal, QStringLiteral("The host \"%1\" is no host name (with its port).").arg(host));
        else
            QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
    }

    // A value of a query is data: it reads back as it was given, and changes no other item.
    void queryItems_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("query");
        // Many readers of a query take "+" for a blank, so a real plus sign has to travel as %2B.
        QTest::newRow("plus") << "a+b" << QByteArray("k=a%2Bb&n=1");
        // Left unencoded, this value would end at "a" and add a second item "n=2" ahead of the
        // real one.
        QTest::newRow("ampersand and equals") << "a&n=2" << QByteArray("k=a%26n%3D2&n=1");
        QTest::newRow("hash") << "a#b" << QByteArray("k=a%23b&n=1");
        QTest::newRow("percent") << "50%41" << QByteArray("k=50%2541&n=1");
        QTest::newRow("blank") << "a b" << QByteArray("k=a%20b&n=1");
        QTest::newRow("four-byte character") << QStringLiteral("\U0001F388") << QByteArray("k=%F0%9F%8E%88&n=1");
        // Commas and slashes separate nothing within a query and are kept readable.
        QTest::newRow("commas and slashes as they are") << "01/02/2026,12" << QByteArray("k=01/02/2026,12&n=1");
        // Two dots are refused as a path segment but not here, as they have no special meaning in
        // a query.
        QTest::newRow("two dots") << ".." << QByteArray("k=..&n=1");
        // An empty value is allowed too, and its item stays in the query as "k=".
        QTest::newRow("empty") << "" << QByteArray("k=&n=1");
    }

    void queryItems()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, query);
        // The second item follows the tested value, so anything leaking out of the first would
        // show in it or in the compared text.
        const QUrl url = UrlMaker("x").query(QStringLiteral("k"), value).query(QStringLiteral("n"), 1).onHost(
            QStringLiteral("h.test"));
        QCOMPARE(url.query(QUrl::FullyEncoded).toLatin1(), query);
        const QUrlQuery items(url);
        // Full decoding is asked for because the default form may leave some characters as
        // escapes, and the comparison with the original would fail.
        QCOMPARE(items.queryItemValue(QStringLiteral("k"), QUrl::FullyDecoded), value);
        QCOMPARE(items.queryItemValue(QStringLiteral("n"), QUrl::FullyDecoded), QStringLiteral("1"));
        // Appended to another maker, the items are the same.
        UrlMaker whole("api");
        whole.append(UrlMaker().query(QStringLiteral("k"), value).query(QStringLiteral("n"), 1));
        QCOMPARE(whole.onHost(QStringLiteral("h.test")).query(QUrl::FullyEncoded).toLatin1(), query);
        // A form gets the same items.
        QUrlQuery form;
        // Works on a QUrlQuery the caller owns, without a maker, yet has to encode the value so
        // that it reads back the same.
        UrlMaker::addQueryItem(form, QStringLiteral("k"), value);
        QCOMPARE(form.queryItemValue(QStringLiteral("k"), QUrl::FullyDecoded), value);
    }

    // Below a configured web address: its scheme, host and path, then the steps and values.
    void belowAWebAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("host") << "https://editor.example.test" << "v1"
                              << QByteArray("https://editor.example.test/dynamic-templates/d-1/version/v1/editor")
                              << QString();
        // With or without a final slash the address gives the same URL, so the join neither
        // doubles nor drops a slash.
        QTest::newRow("host, final slash") << "https://editor.example.test/" << "v1"
                                           << QByteArray("https://editor.example.test/dynamic-templates/d-1/version/v1/editor")
                                           << QString();
        // Plain http, a port and a path of the address's own are kept: "/base/" stays in front of
        // the steps.
        QTest::newRow("path of its own") << "http://h.test:8080/base/" << "v 2"
                                         << QByteArray("http://h.test:8080/base/dynamic-templates/d-1/version/v%202/editor")
                                         << QString();
        // The address is good here; the refusal comes from the version and is the text that
        // onHost() would give.
        QTest::newRow("version of two dots") << "https://editor.example.test" << ".." << QByteArray()
                                             << "\"..\" is not an id: nothing was asked for.";
        // An address needs a web scheme and may not bring a query, as the steps are to follow its
        // path.
        QTest::newRow("no scheme") << "editor.example.test" << "v1" << QByteArray()
                                   << "The address \"editor.example.test\" is no web address.";
        QTest::newRow("another scheme") << "file:///etc" << "v1" << QByteArray()
                                        << "The address \"file:///etc\" is no web address.";
        QTest::newRow("with a query") << "https://h.test/?a=1" << "v1" << QByteArray()
                                      << "The address \"https://h.test/?a=1\" is no web address.";
    }

    void belowAWebAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, version);
        QFETCH(QByteArray, url);
        QFETCH(QString, refusal);
        QString seenRefusal;
        // Fixed parts go in through steps() and values through segment(), so the version cannot
        // add a level to the path or leave it.
        const QUrl made = UrlMaker("dynamic-templates")
                              .segment(QStringLiteral("d-1"))
                              .steps("version")
                              .segment(version)
                              .steps("editor")
                              .below(address, &seenRefusal);
        QCOMPARE(made.toEncoded(), url);
        // On success the refusal text has to stay empty, which the empty texts in the table stand
        // for.
        QCOMPARE(seenRefusal, refusal);
    }
};

// As the test class with its Q_OBJECT is defined in this source file, the .moc file has to be
// included here for the build to link.
TARN_TEST_MAIN(TestUrlMaker)
#include "tst_UrlMaker.moc"
