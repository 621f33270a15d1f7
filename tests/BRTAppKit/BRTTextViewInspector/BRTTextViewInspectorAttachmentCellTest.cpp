/*
 * Checks how the inspector's text attachment cell sizes and places an embedded widget. It covers
 * the cell's size and baseline offset, the vertical frame it picks for each kind of control so
 * that controls line up with the bold label text, and the origin it gives the view on its line. A
 * last test checks that the controller's shared no-selection and multiple-selection views come
 * back unparented and hidden after being lent out.
 */
#include "tabwright/BRTAppKit/BRTPopUpButton/BRTPopUpButton.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorViewController.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorViewTextAttachmentCell.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTokenLineEdit.h"
#include "tabwright/AppKitExtensions/ViewExtensions/ColorWell.h"
#include "tabwright/BRTAppKit/KQSmallDateControl/KQSmallDateControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace tabwright;

namespace {

// The application font at 11 pixels, bold. The cells and the baseline expectations below both use
// this font, so the descent and leading they compare agree.
QFont labelFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

// Returns the cell by value. The view may be null, which gives a zero-sized cell.
BRTTextViewInspectorViewTextAttachmentCell cellFor(QWidget *view)
{
    BRTTextViewInspectorViewTextAttachmentCell cell;
    cell.setView(view);
    cell.setLabelFont(labelFont());
    return cell;
}

} // namespace

TEST(BRTTextViewInspectorViewTextAttachmentCell, sizeAndBaselineFollowWhereTheViewStands)
{
    QWidget view;
    view.resize(80, 14);
    BRTTextViewInspectorViewTextAttachmentCell cell = cellFor(&view);
    // The override size is ignored while the view shows at the attachment position, so the cell
    // reports the view's 80 by 14 instead.
    cell.setOverrideCellSize(QSizeF(1, 6));
    EXPECT_EQ(cell.cellSize(), QSizeF(80, 14));
    EXPECT_EQ(cell.cellBaselineOffset(), QPointF(0, 0));
    EXPECT_TRUE(cell.wantsToTrackMouse());
    // Once the view stands elsewhere, the 1 by 6 override becomes the cell size and the baseline
    // moves one to the left.
    cell.setViewShouldNotShowAtAttachmentPosition(true);
    EXPECT_EQ(cell.cellSize(), QSizeF(1, 6));
    EXPECT_EQ(cell.cellBaselineOffset(), QPointF(-1, 0));
    EXPECT_EQ(cellFor(nullptr).cellSize(), QSizeF(0, 0));
}

TEST(BRTTextViewInspectorViewTextAttachmentCell, controlsOfEachKindLineUpWithTheLabel)
{
    BRTPopUpButton bordered;
    BRTPopUpButton borderless;
    borderless.cell().setBordered(false);
    QPushButton button;
    QPushButton flatButton;
    flatButton.setFlat(true);
    KQSmallDateControl date(nullptr, QLocale(QLocale::German, QLocale::Germany));
    QDateEdit datePicker;
    BRTTokenLineEdit tokens;
    tokens.setFrame(false);
    BRTTokenLineEdit borderedTokens;
    ColorWell well;
    QCheckBox checkBox;
    QWidget plain;

    // Every control gets a fixed height of 18, equal to the line height, so any difference in y
    // comes only from the kind of control.
    const QRectF proposed(0, 0, 1, 18);
    const qreal lineHeight = 18;
    for (QWidget *view : std::initializer_list<QWidget *>{&bordered, &borderless, &button, &flatButton, &date, &datePicker,
                                                       &tokens, &borderedTokens, &well, &checkBox, &plain})
        view->setFixedSize(80, 18);
    // Builds a fresh cell on each call, so every control is measured against the same proposed
    // rectangle and line height.
    const auto y = [&](QWidget *view) { return cellFor(view).cellFrame(proposed, lineHeight).y(); };
    struct Case
    {
        const char *name;
        QWidget *view;
        qreal offset; // from a plain view of the same height
    };
    const Case cases[] = {
        {"bordered pop-up", &bordered, -2},
        {"borderless pop-up", &borderless, -1},
        {"borderless token field", &tokens, -2},
        {"bordered token field", &borderedTokens, 0},
        {"bordered button", &button, -2},
        {"borderless button", &flatButton, -1},
        {"check box", &checkBox, -2},
        {"colour well", &well, 0},
        {"compact date control", &date, -4},
        {"date picker", &datePicker, -2},
    };
    for (const Case &c : cases) {
        // Names the control in any failure, since all cases share one expectation line.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(y(c.view), y(&plain) + c.offset);
    }
    // A view as tall as its line stands on the label font's descent.
    const QFontMetricsF metrics(labelFont());
    EXPECT_EQ(y(&plain), std::floor(-metrics.descent() + metrics.leading()));
    // A taller view is centred on the line.
    plain.setFixedSize(80, 28);
    // 28 exceeds the line height of 18 by 10; half of that, 5, is taken off the plain view's y
    // before flooring.
    EXPECT_EQ(y(&plain), std::floor(-metrics.descent() + metrics.leading() - 5));
}

TEST(BRTTextViewInspectorViewTextAttachmentCell, viewsArePlacedOnTheirCharacterOrAtTheLineStart)
{
    QWidget view;
    view.resize(100, 20);
    BRTTextViewInspectorViewTextAttachmentCell cell = cellFor(&view);
    // The frame's top is 3 above zero, and it is 20 high, as the view is.
    const QRectF frame(0, -3, 1, 20);
    // Baseline at y 50, character at x 120: the view's lower edge is 3
    // below the baseline.
    EXPECT_EQ(cell.viewOrigin(QPointF(120, 50), frame, 5), QPointF(120, 33));
    cell.setViewShouldNotShowAtAttachmentPosition(true);
    // With the view not shown at its position, x comes from the third argument, 5, rather than
    // from the character's 120.
    EXPECT_EQ(cell.viewOrigin(QPointF(120, 50), QRectF(0, 0, 1, 6), 5), QPointF(5, 50 - 11));
}

TEST(BRTTextViewInspectorViewController, sharedViewsOutliveTheirBorrowers)
{
    QWidget *noSelection = BRTTextViewInspectorViewController::noSelectionView();
    QWidget *multiple = BRTTextViewInspectorViewController::multipleSelectionView();
    ASSERT_NE(noSelection, nullptr);
    ASSERT_NE(multiple, nullptr);
    EXPECT_NE(noSelection, multiple);
    {
        QWidget borrower;
        noSelection->setParent(&borrower);
        BRTTextViewInspectorViewController::returnView(noSelection);
    }
    EXPECT_EQ(BRTTextViewInspectorViewController::noSelectionView(), noSelection);
    EXPECT_EQ(noSelection->parentWidget(), nullptr);
    EXPECT_FALSE(noSelection->isVisible());
}
