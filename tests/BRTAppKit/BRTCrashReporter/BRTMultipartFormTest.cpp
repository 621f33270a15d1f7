/*
 * Checks that multipart forms are built to the exact byte and that BRTFormPoster::postSync sends
 * them and reads the answer, using LoopbackHttpServer as the peer. The form tests compare whole
 * bodies: crash forms have two parts, and feedback forms have five parts after a leading
 * Content-Type line. When a value holds the fixed boundary, the form must switch to another
 * boundary that the value lacks. The poster tests show that only 2xx answers count as sent. A
 * refused, silent or unusable address fails.
 */
#include "tabwright/BRTAppKit/BRTCrashReporter/BRTFormPoster.h"
#include "tabwright/BRTAppKit/BRTCrashReporter/BRTMultipartForm.h"
#include "LoopbackHttpServer.h"

#include <gtest/gtest.h>

using namespace BRTMultipartForm;

TEST(BRTMultipartForm, FormsAreBuiltByteForByte)
{
    // Each case pairs a form built by the real builders with the exact bytes its body must hold.
    struct Case
    {
        Form form;
        QByteArray expected;
    } cases[] = {
        {crashForm(QString::fromUtf8("line1\r\n\xC3\x9Cmlaut \xE6\x9D\xB1\xE4\xBA\xAC"), "what I did"),
         "--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"crashlog\"\r\n\r\n"
         "line1\r\n\xC3\x9Cmlaut \xE6\x9D\xB1\xE4\xBA\xAC"
         "\r\n--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"description\"\r\n\r\n"
         "what I did\r\n--0xKhTmLbOuNdArY--\r\n"},
        {crashForm("", ""),
         "--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"crashlog\"\r\n\r\n"
         "\r\n--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"description\"\r\n\r\n"
         "\r\n--0xKhTmLbOuNdArY--\r\n"},
        {feedbackForm("[Tabwright] Question", "a@b.c", "Hi\nthere", false, "0.1.0"),
         "Content-Type: multipart/form-data; boundary=0xKhTmLbOuNdArY\r\n\r\n"
         "--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"subject\"\r\n\r\n[Tabwright] Question"
         "\r\n--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"from\"\r\n\r\na@b.c"
         "\r\n--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"message\"\r\n\r\nHi\nthere"
         "\r\n--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"sendmeacopy\"\r\n\r\nNO"
         "\r\n--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"appversion\"\r\n\r\n0.1.0"
         "\r\n--0xKhTmLbOuNdArY--\r\n"},
    };
    // None of these values contains the fixed boundary, so every form keeps it and reports the
    // same content type.
    for (const Case &c : cases) {
        EXPECT_EQ(c.form.body, c.expected);
        EXPECT_EQ(c.form.contentType(), "multipart/form-data; boundary=0xKhTmLbOuNdArY");
    }
    // A true send-copy flag is written as YES, while the false case above gives NO.
    EXPECT_TRUE(feedbackForm("", "", "", true, "").body.contains("name=\"sendmeacopy\"\r\n\r\nYES\r\n"));
}

TEST(BRTMultipartForm, APartHoldingTheBoundaryGetsAnotherOne)
{
    // This log carries the fixed boundary's delimiter and a fake part header. If the boundary were
    // kept, the log would end the crashlog part early and smuggle in a description part.
    const QString hostile = "log line\r\n--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"description\"";
    const Form form = crashForm(hostile, "mine");
    EXPECT_NE(form.boundary, FixedBoundary);
    EXPECT_FALSE(hostile.toUtf8().contains(form.boundary));
    EXPECT_EQ(form.contentType(), "multipart/form-data; boundary=" + form.boundary);
    EXPECT_TRUE(form.body.startsWith("--" + form.boundary + "\r\n"));
    EXPECT_TRUE(form.body.endsWith("\r\n--" + form.boundary + "--\r\n"));
    // With two parts there are exactly three delimiters: the opening one, the one before
    // description, and the closing one with its trailing dashes. A fourth would mean the new
    // boundary also occurs inside the log.
    EXPECT_EQ(form.body.count("--" + form.boundary), 3);

    const Form feedback = feedbackForm("s", "f", hostile, true, "1");
    // The feedback form's leading Content-Type line must name the replacement boundary as well.
    EXPECT_TRUE(feedback.body.startsWith("Content-Type: multipart/form-data; boundary=" + feedback.boundary + "\r\n\r\n"));
}

TEST(BRTFormPoster, PostsTheExactRequestAndCountsOnly2xxAsSent)
{
    const Form form = crashForm("report", "description");
    struct Case
    {
        LoopbackHttpServer::Answer answer;
        int status;
        bool succeeded;
    } cases[] = {
        {LoopbackHttpServer::Answer::Ok200, 200, true},
        {LoopbackHttpServer::Answer::NoContent204, 204, true},
        {LoopbackHttpServer::Answer::Error500, 500, false},
    };
    for (const Case &c : cases) {
        LoopbackHttpServer server(c.answer);
        const QUrl url = server.url("/crash");
        // The server listens on loopback only, so the request never leaves the machine.
        ASSERT_EQ(url.host(), "127.0.0.1");
        // The last argument is 3000 here, where an answer comes, and 300 further down, where none
        // does.
        const BRTFormPoster::Result result = BRTFormPoster::postSync(url, form, "BRTCrashReporter", 3000);
        EXPECT_TRUE(result.gotResponse);
        EXPECT_EQ(result.httpStatus, c.status);
        EXPECT_EQ(result.succeeded(), c.succeeded);
        // One stored request shows the poster neither retried nor split the post.
        ASSERT_EQ(server.requests().size(), 1);
        const QByteArray head = server.head();
        EXPECT_TRUE(head.startsWith("POST /crash HTTP/1.1\r\n")) << head.constData();
        EXPECT_TRUE(head.contains("\r\nUser-Agent: BRTCrashReporter\r\n")) << head.constData();
        EXPECT_TRUE(head.contains("\r\nContent-Type: multipart/form-data; boundary=0xKhTmLbOuNdArY\r\n")) << head.constData();
        // The body must reach the server unchanged, byte for byte.
        EXPECT_EQ(server.body(), form.body);
    }
}

TEST(BRTFormPoster, RefusedSilentAndMissingEndpointsFail)
{
    const Form form = crashForm("r", "d");
    QUrl refused;
    {
        LoopbackHttpServer server(LoopbackHttpServer::Answer::Ok200);
        // Leaving this scope ends the server's thread and closes its listening socket, so the
        // stored URL now points at a closed port.
        refused = server.url();
    }
    BRTFormPoster::Result result = BRTFormPoster::postSync(refused, form, "BRTCrashReporter", 3000);
    EXPECT_FALSE(result.gotResponse);
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(result.error, QNetworkReply::ConnectionRefusedError);

    LoopbackHttpServer silent(LoopbackHttpServer::Answer::Silent);
    result = BRTFormPoster::postSync(silent.url(), form, "BRTCrashReporter", 300);
    EXPECT_FALSE(result.gotResponse);
    EXPECT_FALSE(result.succeeded());
    // The silent server accepts the connection but never answers. One connection shows the poster
    // reached it and gave up without reconnecting.
    EXPECT_EQ(silent.connectionCount(), 1);

    // An empty URL, a file URL and an unparsable string must all fail before any response.
    for (const QString &address : {QString(), QStringLiteral("file:///etc/passwd"), QStringLiteral("not a url")})
        EXPECT_FALSE(BRTFormPoster::postSync(QUrl(address), form, "BRTCrashReporter", 300).succeeded());
}
