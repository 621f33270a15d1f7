// The stand-in controls of the inspector's view fields and the safe opening
// of addresses, driven with real mouse and key events.
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTMixedStateCheckBox.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTOptionalDateEdit.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTRatingIndicator.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorOpening.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTokenLineEdit.h"
#include "TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(BRTOptionalDateEditTest, ShowsNoDateUntilGivenOneAndKeepsTheTimeOfDayOfAPickedDay)
{
    // A new picker has no date, shows blank text and has no stepping buttons.
    BRTOptionalDateEdit picker;
    EXPECT_FALSE(picker.hasDate());
    EXPECT_TRUE(picker.text().trimmed().isEmpty());
    EXPECT_EQ(picker.buttonSymbols(), QAbstractSpinBox::NoButtons);

    const QDateTime evening(QDate(2024, 3, 9), QTime(18, 30));
    // A value set from code reads back with both its date and its time.
    picker.setDateTimeValue(evening);
    EXPECT_EQ(picker.dateTimeValue(), evening);
    EXPECT_FALSE(picker.text().trimmed().isEmpty());

    // Counts only choices made through the editor, not values set from code.
    QSignalSpy chosen(&picker, &BRTOptionalDateEdit::dateChosen);
    picker.setDate(QDate(2024, 3, 10)); // what a step of the day section does
    ASSERT_EQ(chosen.count(), 1);
    // The picked day replaces only the date part; the 18:30 time of the earlier value is kept.
    EXPECT_EQ(picker.dateTimeValue(), QDateTime(QDate(2024, 3, 10), QTime(18, 30)));

    // An invalid QDateTime clears the picker back to showing no date.
    picker.setDateTimeValue(QDateTime());
    EXPECT_FALSE(picker.hasDate());
    EXPECT_TRUE(picker.text().trimmed().isEmpty()) << picker.text().toStdString();
    EXPECT_EQ(chosen.count(), 1); // setting a value is no choice of the user
}

TEST(BRTRatingIndicatorTest, ClampsAndSetsTheStarClickedOn)
{
    BRTRatingIndicator rating;
    rating.resize(96, 14);
    // Ratings are clamped to the range 0 to 5: 9 becomes 5 and -2 becomes 0.
    rating.setRating(9);
    EXPECT_EQ(rating.rating(), 5);
    rating.setRating(-2);
    EXPECT_EQ(rating.rating(), 0);

    QSignalSpy chosen(&rating, &BRTRatingIndicator::ratingChosen);
    // starRect is zero-based, so a click on star index 2, the third star, sets the rating to 3 and
    // emits one ratingChosen.
    QTest::mouseClick(&rating, Qt::LeftButton, {}, rating.starRect(2).center().toPoint());
    EXPECT_EQ(rating.rating(), 3);
    EXPECT_EQ(chosen.count(), 1);

    // A read-only indicator ignores clicks: the rating stays 3 and no further signal comes.
    rating.setEditable(false);
    QTest::mouseClick(&rating, Qt::LeftButton, {}, rating.starRect(4).center().toPoint());
    EXPECT_EQ(rating.rating(), 3);
    EXPECT_EQ(chosen.count(), 1);

    // The level-indicator rule makes the rating style draw highlighted even
    // with no press being tracked: the filled stars take the highlight colour.
    EXPECT_TRUE(rating.isHighlighted());
    // grab renders the widget to an image so that single pixels can be checked.
    const QImage picture = rating.grab().toImage();
    const QColor highlight = rating.palette().color(QPalette::Active, QPalette::Highlight);
    // Star 0 lies within the rating of 3, so it is drawn filled in the active highlight colour.
    EXPECT_EQ(picture.pixelColor(rating.starRect(0).center().toPoint()).rgb(), highlight.rgb());
    // Star 4 lies beyond the rating. Its sample point is taken 3 pixels below the centre and must
    // not have the highlight colour.
    EXPECT_NE(picture.pixelColor(rating.starRect(4).center().toPoint() + QPoint(0, 3)).rgb(), highlight.rgb());
    TestSupport::saveScreenshot(rating.grab(), QStringLiteral("rating-3-of-5.png"));
}

TEST(BRTMixedStateCheckBoxTest, AClickLeavesTheMixedStateTicked)
{
    BRTMixedStateCheckBox box;
    box.resize(126, 21);
    box.setAllowsMixedState(true);
    // From the mixed state a click gives Checked, and later clicks alternate between Unchecked and
    // Checked; no click returns the box to the mixed state.
    box.setCheckState(Qt::PartiallyChecked);
    // The point 8, 10 lies inside the 126 by 21 box, so each click lands on the control.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_EQ(box.checkState(), Qt::Checked);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_EQ(box.checkState(), Qt::Unchecked);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_EQ(box.checkState(), Qt::Checked);

    // Disallowing the mixed state keeps what the box shows; the next click
    // ticks it.
    box.setCheckState(Qt::PartiallyChecked);
    box.setAllowsMixedState(false);
    EXPECT_EQ(box.checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(box.allowsMixedState());
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_EQ(box.checkState(), Qt::Checked);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_EQ(box.checkState(), Qt::Unchecked);
    // Qt's own tristate flag stays off, so user clicks cycle only between checked and unchecked.
    EXPECT_FALSE(box.isTristate());
}

// Tokens are split at ";"; a quoted stretch keeps ";" and spaces, and a
// value holding them is shown quoted, so that it reads back whole. Pasted
// line breaks separate tokens: every line is kept.
TEST(BRTTokenLineEditTest, SplitsTokensQuotesValuesAndKeepsPastedLines)
{
    // Pairs a field's text with the tokens that tokensOfString should produce from it.
    struct Case {
        QString text;
        QStringList tokens;
    };
    // Traces: " a ; b;;  ;c " trims each piece and drops the empty ones. A doubled quote inside
    // quotes gives one quote. A quote that does not open a token, as in O"Brien, is kept
    // literally, so ";" still splits. An unclosed opening quote is kept as a character. An empty
    // quoted pair yields no token.
    const Case cases[] = {
        {QString(), {}},
        {"a", {"a"}},
        {" a ; b;;  ;c ", {"a", "b", "c"}},
        {" ; ", {}},
        {"\"Smith; John\"", {"Smith; John"}},
        {"\"Smith; John\" Jr; x", {"Smith; John Jr", "x"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"O\"Brien; 5\" screen", {"O\"Brien", "5\" screen"}},
        {"\"never closed; x", {"\"never closed", "x"}},
        {"\" padded \"", {" padded "}},
        {"\"\"", {}},
    };
    // Streams the input text, so a failure shows which string broke.
    for (const Case &entry : cases)
        EXPECT_EQ(BRTTokenLineEdit::tokensOfString(entry.text), entry.tokens) << entry.text.toStdString();
    // Round trip: whatever textOfToken shows for a value must parse back to exactly that one
    // value. This includes a lone ";", a value starting with quotes, and padding.
    for (const QString value : {"plain", "Smith; John", " padded ", "\"quoted\" start", "a\"b", ";"}) {
        const QString shown = BRTTokenLineEdit::textOfToken(value);
        EXPECT_EQ(BRTTokenLineEdit::tokensOfString(shown), QStringList{value}) << shown.toStdString();
    }
    // Only values that need it are quoted. "plain" stays bare, a value with ";" is wrapped in
    // quotes, and the empty value stays empty.
    EXPECT_EQ(BRTTokenLineEdit::textOfToken("plain"), "plain");
    EXPECT_EQ(BRTTokenLineEdit::textOfToken("Smith; John"), "\"Smith; John\"");
    EXPECT_EQ(BRTTokenLineEdit::textOfToken(""), "");

    BRTTokenLineEdit field;
    QSignalSpy lineBreaks(&field, &BRTTokenLineEdit::lineBreakEntered);
    QSignalSpy ended(&field, &BRTTokenLineEdit::editingEnded);
    // The field is shown and focused so that key events reach it and the later clearFocus has an
    // effect.
    field.show();
    field.setFocus();
    QTest::keyClicks(&field, QStringLiteral("x; y"));
    // Return ends the edit; it types no line break.
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(lineBreaks.count(), 0);
    EXPECT_EQ(field.text(), QStringLiteral("x; y"));
    // Alt+Return emits lineBreakEntered but, like plain Return, leaves the text unchanged.
    QTest::keyClick(&field, Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(lineBreaks.count(), 1);
    EXPECT_EQ(field.text(), QStringLiteral("x; y"));

    field.clear();
    // Pasting two lines adds one line-break signal, taking the count from 1 to 2, and each line
    // becomes its own token.
    QApplication::clipboard()->setText(QStringLiteral("one\ntwo"));
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(lineBreaks.count(), 2);
    EXPECT_EQ(field.tokens(), (QStringList{"one", "two"}));
    field.clearFocus();
    EXPECT_EQ(ended.count(), 1); // the line breaks ended the later edits
}

class BRTTextViewInspectorOpeningTest : public ::testing::Test
{
protected:
    // The opener and beeper are set through static calls, and the test installs lambdas that
    // capture its locals. They are reset to empty here so that nothing still refers to those
    // locals after the test.
    void TearDown() override
    {
        BRTTextViewInspectorOpening::setUrlOpener({});
        BRTTextViewInspectorOpening::setBeeper({});
    }
};

TEST_F(BRTTextViewInspectorOpeningTest, OpensOnlyWebPagesAndPlainMailAddresses)
{
    using namespace BRTTextViewInspectorOpening;
    struct WebCase {
        QString text;
        QString opened; // empty: refused
    };
    // A bare host gets http and the scheme is lower-cased. The file, smb and javascript schemes
    // are refused, as is text containing a space.
    const WebCase webCases[] = {
        {QStringLiteral("example.com"), QStringLiteral("http://example.com")},
        {QStringLiteral("https://x.y/z"), QStringLiteral("https://x.y/z")},
        {QStringLiteral("HTTP://x.y"), QStringLiteral("http://x.y")},
        {QStringLiteral("file:///etc/passwd"), {}},
        {QStringLiteral("smb://server/share"), {}},
        {QStringLiteral("javascript://x.y"), {}},
        {QStringLiteral("ex ample.com"), {}},
    };
    for (const WebCase &entry : webCases) {
        const auto url = webUrlForText(entry.text);
        // A refused text gives no URL, which is compared as an empty string.
        EXPECT_EQ(url ? url->toString() : QString(), entry.opened) << entry.text.toStdString();
    }

    struct MailCase {
        QString address;
        QString opened;
    };
    // One plain recipient opens; anything that could name another one, or
    // other fields of the mail, opens nothing.
    const MailCase mailCases[] = {
        {QStringLiteral("a@b.c"), QStringLiteral("mailto:a@b.c")},
        {QStringLiteral("j\u00F6rg@b.c"), QStringLiteral("mailto:j%C3%B6rg@b.c")},
        {QStringLiteral("first.last+tag@mail.ex-ample.org"), QStringLiteral("mailto:first.last+tag@mail.ex-ample.org")},
        {QStringLiteral("o'brien@x.ie"), QStringLiteral("mailto:o'brien@x.ie")},
        {QStringLiteral("a@b.c,evil@x.y"), {}},
        {QStringLiteral("a@b.c;evil@x.y"), {}},
        {QStringLiteral("a@b.c, evil@x.y"), {}},
        {QStringLiteral("a,evil@x.y"), {}},
        {QStringLiteral("a%2Cevil@x.y"), {}},
        {QStringLiteral("a@b.c%2Cevil@x.y"), {}},
        {QStringLiteral("\"a,b\"@x.y"), {}},
        {QStringLiteral("Ann <a@b.c>"), {}},
        {QStringLiteral("a@b.c (Ann)"), {}},
        {QStringLiteral("a@b@c.d"), {}},
        {QStringLiteral("@b.c"), {}},
        {QStringLiteral("a@"), {}},
        {QStringLiteral("a..b@c.d"), {}},
        {QStringLiteral("a@b.c."), {}},
        {QStringLiteral("a@[1.2.3.4]"), {}},
        {QStringLiteral("ann%x@b.c"), {}},
        {QStringLiteral(" a@b.c"), {}},
        {QStringLiteral("a@b.c?cc=e@f.g"), {}},
        {QStringLiteral("a@b.c&body=x"), {}},
        {QStringLiteral("a@b.c#x"), {}},
        {QStringLiteral("a@b.c\r\nx"), {}},
        {QStringLiteral("a@b.c,evil"), {}},
        {QStringLiteral("a@b,c"), {}},
        {QStringLiteral("a@b.c;evil"), {}},
        {QStringLiteral("a@b;c"), {}},
    };
    for (const MailCase &entry : mailCases) {
        const auto url = mailUrlForAddress(entry.address);
        // FullyEncoded shows percent escapes, so a non-ASCII local part appears as UTF-8 escapes,
        // as in the second case.
        EXPECT_EQ(url ? url->toString(QUrl::FullyEncoded) : QString(), entry.opened) << entry.address.toStdString();
    }
    // Every character that separates recipients or starts other parts of a
    // mail, anywhere in either half of the address.
    for (const QChar separator : QStringView(u",; <>()\"[]\\:%?&#\t")) {
        for (const QString &address : {QStringLiteral("a%1b@c.d"), QStringLiteral("ab%1@c.d"), QStringLiteral("ab@c%1d.e"),
                                       QStringLiteral("ab@c.d%1"), QStringLiteral("ab@c.d%1e"), QStringLiteral("ab@%1c.d")}) {
            const QString text = address.arg(separator);
            EXPECT_FALSE(mailUrlForAddress(text)) << text.toStdString();
        }
    }

    QList<QUrl> opened;
    int beeps = 0;
    // The recording opener reports success by returning true.
    setUrlOpener([&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    setBeeper([&] { ++beeps; });
    // openUrl and beep go through the installed hooks, so the URL is only recorded and the beep
    // only counted.
    openUrl(QUrl(QStringLiteral("http://a.b")));
    beep();
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("http://a.b"))});
    EXPECT_EQ(beeps, 1);
}
