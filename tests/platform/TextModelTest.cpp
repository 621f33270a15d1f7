/*
 * Checks the attributed-text model in three parts. First, the registry that maps attribute names
 * to QTextFormat user property ids. Second, AttributedString's runs of equal attributes and how
 * they split, merge and move under edits. Third, TextStorage, which keeps an AttributedString in a
 * QTextDocument so that edits through either side show on the other. Most tests use a three-run
 * sample; one of its attributes holds a QObject pointer under a test-only name, so the tests can
 * see that custom attributes pass through the document unchanged.
 */
#include "tabwright/platform/AttributedString.h"
#include "tabwright/platform/ProgrammerError.h"
#include "tabwright/platform/TextStorage.h"

#include <QColor>
#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <gtest/gtest.h>

using namespace tabwright;

namespace {

const QString Marker = QStringLiteral("TextModelTestMarker");

// "plain", then "bold" with a font, then "link" linked: three runs.
AttributedString sample(QObject *marker)
{
    AttributedString text(QStringLiteral("plain "));
    text.appendAttributedString(AttributedString(QStringLiteral("bold "), {{TextAttribute::Font, QFont("Sans", 12, QFont::Bold)}}));
    text.appendAttributedString(AttributedString(QStringLiteral("link"), {{TextAttribute::Link, QUrl("http://example.org")},
                                                                         {TextAttribute::ForegroundColor, QColor(Qt::blue)},
                                                                         {Marker, QVariant::fromValue(marker)}}));
    return text;
}

} // namespace

TEST(TextAttributeRegistry, NamesMapToStableUserPropertyIds)
{
    // Ids are at or above QTextFormat::UserProperty and repeat for the same name. UserProperty
    // itself maps back to no name.
    const int link = TextAttribute::propertyId(TextAttribute::Link);
    EXPECT_GE(link, int(QTextFormat::UserProperty));
    EXPECT_EQ(TextAttribute::propertyId(TextAttribute::Link), link);
    EXPECT_NE(TextAttribute::propertyId(Marker), link);
    EXPECT_EQ(TextAttribute::nameForPropertyId(link), TextAttribute::Link);
    EXPECT_TRUE(TextAttribute::nameForPropertyId(QTextFormat::UserProperty).isEmpty());
}

TEST(TextAttributeRegistry, ObjectsMatchByIdentityAndPlainValuesByEquality)
{
    QObject a, b;
    // QObject pointer values match only when they point at the same object; other values compare
    // by equality, so an int never matches a string that reads the same.
    EXPECT_TRUE(TextAttribute::sameValue(QVariant::fromValue(&a), QVariant::fromValue(&a)));
    EXPECT_FALSE(TextAttribute::sameValue(QVariant::fromValue(&a), QVariant::fromValue(&b)));
    EXPECT_TRUE(TextAttribute::sameValue(QString("x"), QString("x")));
    EXPECT_FALSE(TextAttribute::sameValue(1, QString("1")));
}

TEST(AttributedString, RunsSplitJoinAndReportTheirRanges)
{
    QObject marker;
    AttributedString text = sample(&marker);
    ASSERT_EQ(text.runs().size(), 3u);
    // The runs are "plain " {0, 6}, "bold " {6, 5} and "link" {11, 4}. Each lookup reports the run
    // holding its index.
    TextRange run;
    EXPECT_TRUE(text.attributesAtIndex(2, &run).isEmpty());
    EXPECT_EQ(run, (TextRange{0, 6}));
    EXPECT_EQ(text.attributeAtIndex(TextAttribute::Link, 13, &run).toUrl(), QUrl("http://example.org"));
    EXPECT_EQ(run, (TextRange{11, 4}));

    // A colour over "bold link" splits the font run's neighbours but not the text.
    text.addAttribute(TextAttribute::BackgroundColor, QColor(Qt::yellow), {6, 9});
    // The range {6, 9} starts where "bold " starts and ends where "link" ends, so no run is split
    // and the count stays at three.
    EXPECT_EQ(text.runs().size(), 3u);
    EXPECT_TRUE(text.attributesAtIndex(10).contains(TextAttribute::Font));
    TextRange longest;
    // The plain lookup at index 7 would give the run {6, 5}. The longest effective range instead
    // joins the neighbouring run with the same colour, giving {6, 9}.
    text.attributeAtIndexLongestEffectiveRange(TextAttribute::BackgroundColor, 7, &longest, {0, text.length()});
    EXPECT_EQ(longest, (TextRange{6, 9}));

    // Taking every attribute back off joins the runs into one again.
    text.setAttributes({}, {6, 9});
    // With no attributes left on any of the 15 characters, the three runs merge into one.
    EXPECT_EQ(text.runs().size(), 1u);
}

TEST(AttributedString, ReplacedTextTakesTheAttributesOfWhatItReplaces)
{
    QObject marker;
    AttributedString text = sample(&marker);
    // "link" becomes "site" and keeps the link attributes. Deleting "plain " then shifts
    // everything down by 6, so "site" sits at {5, 4} as a single run.
    text.replaceCharactersInRange(TextRange{11, 4}, QStringLiteral("site"));
    EXPECT_EQ(text.string(), "plain bold site");
    EXPECT_TRUE(text.attributesAtIndex(14).contains(TextAttribute::Link));
    text.deleteCharactersInRange({0, 6});
    EXPECT_EQ(text.runs().front().start, 0);
    EXPECT_EQ(text.attributedSubstringFromRange({5, 4}).string(), "site");
    EXPECT_EQ(text.attributedSubstringFromRange({5, 4}).runs().size(), 1u);
}

TEST(AttributedString, OutOfBoundsIsAProgrammerErrorThatChangesNothing)
{
    AttributedString text(QStringLiteral("abc"));
    // One range runs past the end of "abc", one starts at a negative location, and one starts
    // beyond the length. Each must throw ProgrammerError named NSRangeException.
    for (TextRange bad : {TextRange{2, 2}, TextRange{-1, 1}, TextRange{4, 0}}) {
        try {
            text.addAttribute(TextAttribute::Kern, 1.0, bad);
            ADD_FAILURE() << bad.location << "," << bad.length;
        } catch (const ProgrammerError &error) {
            EXPECT_EQ(error.name(), "NSRangeException");
        }
    }
    // Index 3 equals the length, so a character lookup there is out of range. The checks after it
    // confirm that none of the failed calls left an attribute or split a run.
    EXPECT_THROW(text.attributesAtIndex(3), ProgrammerError);
    EXPECT_EQ(text.runs().size(), 1u);
    EXPECT_TRUE(text.attributesAtIndex(0).isEmpty());
}

TEST(TextStorage, KeepsEveryAttributeInTheDocumentAndShowsTheOnesQtDraws)
{
    QObject marker;
    AttributedString text = sample(&marker);
    text.appendAttributedString(AttributedString(QStringLiteral("\nsecond line")));
    // The added newline splits the document into two blocks, while the length and the attributed
    // string read back still match the source.
    TextStorage storage(text);
    EXPECT_EQ(storage.document()->blockCount(), 2);
    EXPECT_EQ(storage.length(), text.length());
    EXPECT_EQ(storage.attributedString(), text);

    QTextCursor cursor(storage.document());
    // Position 13 is inside "link", where the anchor, the colour and the marker pointer should all
    // be visible as character format properties.
    cursor.setPosition(13);
    EXPECT_TRUE(cursor.charFormat().isAnchor());
    EXPECT_EQ(cursor.charFormat().anchorHref(), "http://example.org");
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(Qt::blue));
    EXPECT_EQ(cursor.charFormat().property(TextAttribute::propertyId(Marker)).value<QObject *>(), &marker);
    EXPECT_EQ(storage.document()->begin().text(), "plain bold link");
}

TEST(TextStorage, EditsThroughEitherSideAreSeen)
{
    TextStorage storage;
    // Content set through the document as HTML must read back as the plain string and a Link
    // attribute; index 4 is the "u" of "us".
    storage.document()->setHtml(QStringLiteral("<p>see <a href=\"mailto:a@b.c\">us</a></p>"));
    EXPECT_EQ(storage.string(), "see us");
    EXPECT_EQ(storage.attributeAtIndex(TextAttribute::Link, 4).toUrl(), QUrl("mailto:a@b.c"));
    EXPECT_FALSE(storage.attributeAtIndex(TextAttribute::Link, 0).isValid());

    // Inserting seven characters at the start moves the link to {11, 2}. An underline added
    // through the storage must then appear in the document's character format.
    QTextCursor(storage.document()).insertText(QStringLiteral("Please "));
    EXPECT_EQ(storage.string(), "Please see us");
    storage.addAttribute(TextAttribute::UnderlineStyle, 1, {0, 6});
    QTextCursor cursor(storage.document());
    cursor.setPosition(3);
    EXPECT_TRUE(cursor.charFormat().fontUnderline());
    EXPECT_EQ(storage.attributeAtIndex(TextAttribute::Link, 12).toUrl(), QUrl("mailto:a@b.c"));
}
