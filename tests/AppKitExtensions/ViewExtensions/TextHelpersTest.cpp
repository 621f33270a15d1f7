/*
 * Checks that line height comes from one shared layout manager and matches unhinted font metrics.
 * Also checks that marking a text field with a colour recolours it and returns an attributed copy
 * of its text. That copy carries the colour and only the field's horizontal alignment. Widgets
 * that are neither line edits nor labels get an empty result and keep their palette.
 */
#include "tabwright/AppKitExtensions/ViewExtensions/BRTLayoutManager.h"
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSTextFieldExtension.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlockFormat>
#include <gtest/gtest.h>

using namespace tabwright;

namespace {

TEST(LayoutManagerTest, LineHeightComesFromOneSharedUnhintedLayoutManager)
{
    QFont font = QApplication::font();
    font.setPointSizeF(17.0);
    const double first = BRTLayoutManager::lineHeightForFont(font);
    EXPECT_EQ(BRTLayoutManager::lineHeightForFont(font), first);
    // Two calls for the same font build the shared layout manager only once between them.
    EXPECT_EQ(BRTLayoutManager::sharedBuildCount(), 1);
    QFont unhinted = font;
    unhinted.setHintingPreference(QFont::PreferNoHinting);
    // The height equals QFontMetricsF line spacing with hinting turned off, and the test expects
    // it to be more than the point size.
    EXPECT_DOUBLE_EQ(first, QFontMetricsF(unhinted).lineSpacing());
    EXPECT_GT(first, 17.0);
}

TEST(TextFieldExtensionTest, MarkingKeepsTextAndAlignmentAndSetsTheColour)
{
    QLineEdit edit("42");
    edit.setAlignment(Qt::AlignRight);
    const AttributedString value = BRTNSTextFieldExtension::markTextFieldWithColor(&edit, Qt::red);
    EXPECT_EQ(value.string(), "42");
    EXPECT_EQ(edit.text(), "42");
    // A line edit takes the colour in its Text role, while a label further down takes it in
    // WindowText. Text, alignment and font are left as they were.
    EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(edit.alignment(), Qt::AlignRight);
    const TextAttributes attributes = value.attributesAtIndex(0);
    EXPECT_EQ(attributes.value(TextAttribute::ForegroundColor).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(attributes.value(TextAttribute::ParagraphStyle).value<QTextFormat>().toBlockFormat().alignment(),
              Qt::AlignRight);
    EXPECT_EQ(edit.font(), QApplication::font(&edit));

    QLabel label("Name");
    label.setAlignment(Qt::AlignCenter);
    BRTNSTextFieldExtension::markTextFieldWithColor(&label, Qt::blue);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(Qt::blue));

    // The paragraph takes the field's alignment across, never its vertical
    // placement.
    const auto paragraphAlignment = [](QWidget *field) {
        return BRTNSTextFieldExtension::markTextFieldWithColor(field, Qt::red)
            .attributesAtIndex(0)
            .value(TextAttribute::ParagraphStyle)
            .value<QTextFormat>()
            .toBlockFormat()
            .alignment();
    };
    QLineEdit plain("7");
    // Only the horizontal bits reach the paragraph. AlignCenter is AlignHCenter plus AlignVCenter,
    // so the label's paragraph gets AlignHCenter.
    const struct {
        QWidget *field;
        Qt::Alignment set;
        Qt::Alignment paragraph;
    } cases[] = {
        {&plain, Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignLeft},
        {&plain, Qt::AlignRight | Qt::AlignBottom, Qt::AlignRight},
        {&label, Qt::AlignCenter, Qt::AlignHCenter},
        {&label, Qt::AlignJustify | Qt::AlignTop, Qt::AlignJustify},
    };
    for (const auto &c : cases) {
        // The same line edit and label are reused, so each case sets the alignment again before
        // marking.
        if (auto *edit = qobject_cast<QLineEdit *>(c.field))
            edit->setAlignment(c.set);
        else
            static_cast<QLabel *>(c.field)->setAlignment(c.set);
        EXPECT_EQ(paragraphAlignment(c.field), c.paragraph) << int(c.set);
    }

    QPushButton button("Other");
    // A push button is neither a line edit nor a label, so the result has no characters and its
    // palette keeps its own colour.
    EXPECT_EQ(BRTNSTextFieldExtension::markTextFieldWithColor(&button, Qt::red).length(), 0);
    EXPECT_NE(button.palette().color(QPalette::WindowText), QColor(Qt::red));
}

} // namespace
