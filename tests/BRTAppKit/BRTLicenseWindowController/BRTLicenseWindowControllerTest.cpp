/*
 * Checks the licence window and URLTextView, the text view whose detected addresses open on a
 * click. The licence tests use the shared controller: they read link runs from its text storage
 * and close the window with Escape and with its Close button. The link tests build a LinkedView,
 * which fills a view with plain text, turns its addresses into blue links and records each URL it
 * would open. Mouse events are sent straight to the viewport, and a link's state is read back from
 * its foreground colour, pressed while tracked and visited once the press leaves or ends.
 */
#include "tabwright/BRTAppKit/BRTLicenseWindowController/BRTLicenseWindowController.h"
#include "tabwright/FoundationExtensions/AttributedStrings/BRTNSMutableAttributedStringExtensions.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorOpening.h"
#include "TestSupport.h"
#include "tabwright/platform/TextStorage.h"
#include "tabwright/BRTAppKit/BRTLicenseWindowController/URLTextView.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// Sends the event to the viewport, where the view takes its mouse input, with the global point
// mapped from it. button is the one that changed and buttons those still held after the event, so
// releases pass NoButton.
void sendMouse(URLTextView *view, QEvent::Type type, QPointF point, Qt::MouseButtons buttons,
               Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent event(type, point, view->viewport()->mapToGlobal(point), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &event);
}

// A character with no colour attribute reads back as an invalid QColor, which is what the
// plain-text check compares against.
QColor colorAt(URLTextView *view, qint64 index)
{
    return TextStorage(view->document()).attributeAtIndex(TextAttribute::ForegroundColor, index).value<QColor>();
}

// A view showing `text` with its addresses linked, shown at 400 x 200.
struct LinkedView
{
    // The text is set, its addresses are linked, and the view is shown and laid out before
    // centreOf needs rectsForRange. The opener captures this, so a LinkedView must not be copied
    // or moved.
    explicit LinkedView(const QString &text)
    {
        view.document()->setPlainText(text);
        TextStorage storage(view.document());
        BRTNSMutableAttributedStringExtensions::detectURLs(storage, Qt::blue);
        view.resize(400, 200);
        view.show();
        QApplication::processEvents();
        view.setLinkOpener([this](const QUrl &url) { opened.append(url); });
    }
    QPointF centreOf(const QString &word)
    {
        // Takes the first occurrence of the word and the centre of its first rectangle; value(0)
        // gives an empty rectangle when there is none, and the point is then the origin.
        const qint64 at = view.document()->toPlainText().indexOf(word);
        return view.rectsForRange({at, word.size()}).value(0).center();
    }
    URLTextView view;
    QList<QUrl> opened;
};

} // namespace

TEST(BRTLicenseWindowController, ShowsTheLicenceWithItsAddressesLinkedInBlue)
{
    BRTLicenseWindowController *controller = BRTLicenseWindowController::sharedLicenseWindow();
    EXPECT_EQ(controller, BRTLicenseWindowController::sharedLicenseWindow());
    EXPECT_EQ(controller->window()->windowTitle(), "Tabwright Licence Agreement");
    const TextStorage storage(controller->textView()->document());
    QStringList links;
    // Walks the text one run at a time: attributeAtIndex sets run to the stretch sharing one link
    // value, and i jumps to its end, so each link is counted once and each must be blue.
    for (qint64 i = 0; i < storage.length();) {
        TextRange run;
        const QVariant link = storage.attributeAtIndex(TextAttribute::Link, i, &run);
        if (link.isValid()) {
            links << link.toUrl().toString();
            EXPECT_EQ(storage.attributeAtIndex(TextAttribute::ForegroundColor, i).value<QColor>(), QColor(Qt::blue));
        }
        i = run.end();
    }
    EXPECT_TRUE(links.contains("http://www.tabwright.example"));
    EXPECT_TRUE(links.contains("mailto:licence@tabwright.example"));
    EXPECT_TRUE(links.contains("ftp://ftp.tabwright.example"));
    EXPECT_TRUE(links.contains("https://www.qt.io/licensing/"));
    EXPECT_TRUE(links.contains("https://www.boost.org/LICENSE_1_0.txt")); // Clipper's
    controller->showLicenseWindow();
    EXPECT_TRUE(controller->window()->isVisible());
    TestSupport::saveWindowScreenshot(controller->window(), "licence-window.png");
    // Hidden again so the shared window starts out hidden in the next test.
    controller->window()->hide();
}

TEST(BRTLicenseWindowController, EscapeAndTheCloseButtonCloseTheWindow)
{
    BRTLicenseWindowController *controller = BRTLicenseWindowController::sharedLicenseWindow();
    QDialog *window = controller->window();
    const auto closeButton = [window]() -> QPushButton * {
        // Searches every button box in the dialog for a Close button; it is called again in each
        // case.
        for (QDialogButtonBox *box : window->findChildren<QDialogButtonBox *>())
            if (QPushButton *close = box->button(QDialogButtonBox::Close))
                return close;
        return nullptr;
    };
    ASSERT_NE(closeButton(), nullptr);
    EXPECT_EQ(closeButton()->text(), "Close");
    const struct
    {
        const char *name;
        std::function<void()> close;
    } cases[] = {
        {"Escape in the text", [controller] { QTest::keyClick(controller->textView(), Qt::Key_Escape); }},
        {"the Close button", [&] { QTest::mouseClick(closeButton(), Qt::LeftButton); }},
    };
    for (const auto &c : cases) {
        controller->showLicenseWindow();
        // Escape is sent to the text view itself, which holds the focus when the case runs.
        controller->textView()->setFocus();
        ASSERT_TRUE(window->isVisible()) << c.name;
        c.close();
        EXPECT_FALSE(window->isVisible()) << c.name;
    }
    // It opens again as it was.
    controller->showLicenseWindow();
    EXPECT_TRUE(window->isVisible());
    window->hide();
}

TEST(URLTextView, AClickOnALinkOpensItOnce)
{
    LinkedView linked("Read www.example.org today");
    // "Read " is five characters, so the 15-character link spans indexes 5 to 19 (at + 14), and
    // both ends must turn visited after the click.
    const qint64 at = 5;
    const QPointF link = linked.centreOf("www.example.org");
    sendMouse(&linked.view, QEvent::MouseButtonPress, link, Qt::LeftButton);
    EXPECT_EQ(colorAt(&linked.view, at), URLTextView::pressedLinkColor());
    sendMouse(&linked.view, QEvent::MouseButtonRelease, link, Qt::NoButton);
    EXPECT_EQ(linked.opened, QList<QUrl>{QUrl("http://www.example.org")});
    EXPECT_EQ(colorAt(&linked.view, at), URLTextView::visitedLinkColor());
    EXPECT_EQ(colorAt(&linked.view, at + 14), URLTextView::visitedLinkColor());
    EXPECT_EQ(colorAt(&linked.view, 0), QColor()); // the plain text keeps its colour
}

// The text may come from anywhere: a click opens the servers the link
// detection makes addresses of (web, ftp, gopher) and one plain mail
// recipient, and beeps at any other link the text holds.
TEST(URLTextView, OnlyServersAndOnePlainRecipientOpen)
{
    const struct
    {
        QString word;
        QString opened; // empty: refused with a beep
    } cases[] = {
        {"https://example.org/a?b=c", "https://example.org/a?b=c"},
        {"www.example.org", "http://www.example.org"},
        {"mailto:ann@example.org", "mailto:ann@example.org"},
        {"mailto:a@b.c,evil@x.y", {}},
        {"mailto:a@b.c;evil@x.y", {}},
        {"mailto:a@b,c", {}},
        {"mailto:a%2Cevil@x.y", {}},
        {"mailto:a@b.c?cc=evil@x.y", {}},
        {"mailto:a@b.c?attach=/etc/passwd", {}},
        {"mailto:a@b.c#x", {}},
        {"ftp.example.org", "ftp://ftp.example.org"},
        {"ftp://ann@ftp.example.org/pub/a.csv", "ftp://ann@ftp.example.org/pub/a.csv"},
        {"gopher.example.org", "gopher://gopher.example.org"},
        {"ftp:///etc/passwd", {}},
        {"file:///etc/passwd", {}},
        {"sftp://example.org", {}},
        {"smb://server/share", {}},
        {"javascript://example.org/%0Aalert(1)", {}},
        {"http://", {}},
    };
    int beeps = 0;
    // Beeps are counted through a replacement beeper, which is reset to the default at the end so
    // later tests get the usual one.
    BRTTextViewInspectorOpening::setBeeper([&beeps] { ++beeps; });
    for (const auto &c : cases) {
        LinkedView linked("See " + c.word + " now");
        const qint64 at = 4;
        // "See " puts each word at index 4. The word must have become a link there, so any refusal
        // comes from the click and not from link detection.
        ASSERT_TRUE(TextStorage(linked.view.document()).attributeAtIndex(TextAttribute::Link, at).isValid())
            << c.word.toStdString() << " is a link";
        const int beepsBefore = beeps;
        const QPointF link = linked.centreOf(c.word);
        sendMouse(&linked.view, QEvent::MouseButtonPress, link, Qt::LeftButton);
        sendMouse(&linked.view, QEvent::MouseButtonRelease, link, Qt::NoButton);
        // A refused link opens nothing and beeps once; an accepted one opens exactly the expected
        // address and does not beep.
        if (c.opened.isEmpty()) {
            EXPECT_TRUE(linked.opened.isEmpty()) << c.word.toStdString();
            EXPECT_EQ(beeps, beepsBefore + 1) << c.word.toStdString();
        } else {
            EXPECT_EQ(linked.opened, QList<QUrl>{QUrl(c.opened)}) << c.word.toStdString();
            EXPECT_EQ(beeps, beepsBefore) << c.word.toStdString();
        }
    }
    BRTTextViewInspectorOpening::setBeeper({});
}

// A link is taken by the primary button; then a left or right release ends
// the tracking, and a middle release is not one of them.
TEST(URLTextView, WhichButtonsPressAndReleaseALink)
{
    const struct
    {
        const char *name;
        Qt::MouseButton press;
        QList<Qt::MouseButton> releases;
        qsizetype opened;
    } cases[] = {
        {"right press", Qt::RightButton, {Qt::RightButton}, 0},
        {"middle press", Qt::MiddleButton, {Qt::MiddleButton}, 0},
        {"left press, right release", Qt::LeftButton, {Qt::RightButton}, 1},
        {"left press, middle then left release", Qt::LeftButton, {Qt::MiddleButton, Qt::LeftButton}, 1},
    };
    for (const auto &c : cases) {
        LinkedView linked("Read www.example.org today");
        const QPointF link = linked.centreOf("www.example.org");
        sendMouse(&linked.view, QEvent::MouseButtonPress, link, c.press, c.press);
        for (const Qt::MouseButton release : c.releases) {
            // A middle release during a left press keeps Left among the held buttons. It must not
            // end the tracking, so nothing opens and the link keeps its pressed colour until the
            // left release.
            const bool middleWhileTracking = release == Qt::MiddleButton && c.press == Qt::LeftButton;
            sendMouse(&linked.view, QEvent::MouseButtonRelease, link,
                      middleWhileTracking ? Qt::MouseButtons(Qt::LeftButton) : Qt::MouseButtons(Qt::NoButton), release);
            if (middleWhileTracking) {
                EXPECT_TRUE(linked.opened.isEmpty()) << c.name;
                EXPECT_EQ(colorAt(&linked.view, 5), URLTextView::pressedLinkColor()) << c.name;
            }
        }
        EXPECT_EQ(linked.opened.size(), c.opened) << c.name;
    }
}

TEST(URLTextView, DraggingOffALinkOpensNothing)
{
    LinkedView linked("Read www.example.org today");
    const QPointF link = linked.centreOf("www.example.org");
    const QPointF away = linked.centreOf("today") + QPointF(0, 60);
    sendMouse(&linked.view, QEvent::MouseButtonPress, link, Qt::LeftButton);
    sendMouse(&linked.view, QEvent::MouseMove, away, Qt::LeftButton);
    // Moving off the link shows it visited, moving back shows it pressed again, and a release off
    // the link opens nothing.
    EXPECT_EQ(colorAt(&linked.view, 5), URLTextView::visitedLinkColor());
    sendMouse(&linked.view, QEvent::MouseMove, link, Qt::LeftButton);
    EXPECT_EQ(colorAt(&linked.view, 5), URLTextView::pressedLinkColor());
    sendMouse(&linked.view, QEvent::MouseMove, away, Qt::LeftButton);
    sendMouse(&linked.view, QEvent::MouseButtonRelease, away, Qt::NoButton);
    EXPECT_TRUE(linked.opened.isEmpty());
    EXPECT_EQ(colorAt(&linked.view, 5), URLTextView::visitedLinkColor());
}

TEST(URLTextView, PlainTextSelectsAndTheHandShowsOnlyOverVisibleLinks)
{
    QString text = "Plain words first mailto:a@b.c\n";
    // Sixty filler lines push the last link below the 200 high view, out of sight until the view
    // is scrolled.
    for (int i = 0; i < 60; ++i)
        text += "filler line\n";
    text += "www.last.example";
    LinkedView linked(text);
    // A drag from just left of "Plain" to "first" selects plain text and opens no link.
    sendMouse(&linked.view, QEvent::MouseButtonPress, linked.centreOf("Plain") - QPointF(10, 0), Qt::LeftButton);
    sendMouse(&linked.view, QEvent::MouseMove, linked.centreOf("first"), Qt::LeftButton);
    sendMouse(&linked.view, QEvent::MouseButtonRelease, linked.centreOf("first"), Qt::NoButton);
    EXPECT_TRUE(linked.view.textCursor().hasSelection());
    EXPECT_TRUE(linked.opened.isEmpty());

    // Only the mail link is in view.
    QList<QRectF> rects = linked.view.linkCursorRects();
    // linkCursorRects holds one rectangle per link in view, here only the mail link's.
    ASSERT_EQ(rects.size(), 1);
    EXPECT_TRUE(rects.first().contains(linked.centreOf("mailto:a@b.c")));
    sendMouse(&linked.view, QEvent::MouseMove, linked.centreOf("mailto:a@b.c"), Qt::NoButton);
    // The hand shows over the link, and the arrow shows over plain text.
    EXPECT_EQ(linked.view.viewport()->cursor().shape(), Qt::PointingHandCursor);
    sendMouse(&linked.view, QEvent::MouseMove, linked.centreOf("first"), Qt::NoButton);
    EXPECT_EQ(linked.view.viewport()->cursor().shape(), Qt::ArrowCursor); // the text has no cursor of its own

    // Scrolled to the end, only the last link is.
    linked.view.verticalScrollBar()->setValue(linked.view.verticalScrollBar()->maximum());
    rects = linked.view.linkCursorRects();
    ASSERT_EQ(rects.size(), 1);
    EXPECT_TRUE(rects.first().contains(linked.centreOf("www.last.example")));
}
