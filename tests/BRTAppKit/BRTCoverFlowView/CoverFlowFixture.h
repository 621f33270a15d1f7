// A cover-flow view on screen, 600 x 300, with helpers to fill it with solid
// coloured pictures and to wait until they are loaded.
#pragma once

#include "tabwright/BRTAppKit/BRTCoverFlowView/BRTCoverFlowScroller.h"
#include "tabwright/BRTAppKit/BRTCoverFlowView/BRTCoverFlowView.h"

#include "ScreenPress.h"
#include "TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

// Builds an RGB32 image of the given size, 80 x 60 by default, with every pixel set to one colour.
inline QImage solidPicture(const QColor &colour, QSize size = QSize(80, 60))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Encodes the image as PNG into an in-memory byte array, through a QBuffer that writes straight
// into the returned bytes.
inline QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The list is a function-local static, built once on the first call and shared by reference with
// every caller.
inline const QList<QColor> &fiveColours()
{
    static const QList<QColor> colours{QColor(220, 40, 40), QColor(240, 160, 20), QColor(40, 200, 60),
                                       QColor(40, 110, 230), QColor(170, 60, 210)};
    return colours;
}

// Records what the view's action saw.
class ActionTarget : public QObject
{
    Q_OBJECT
public:
    QList<qint64> selections;
    QObject *sender = nullptr;
public slots:
    // Assumes the object passed is the cover-flow view, and records its selection index as it
    // stands when the action fires.
    void open(QObject *view)
    {
        sender = view;
        selections.append(static_cast<BRTCoverFlowView *>(view)->selectionIndex());
    }
};

// A content object whose picture is a property.
class PictureHolder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QImage picture READ picture WRITE setPicture NOTIFY pictureChanged)
public:
    explicit PictureHolder(const QImage &picture) : m_picture(picture) {}
    QImage picture() const { return m_picture; }
    void setPicture(const QImage &picture)
    {
        m_picture = picture;
        emit pictureChanged();
    }
signals:
    void pictureChanged();

private:
    QImage m_picture;
};

// A model two keys away from its selection: document.state.selection.
class SelectionState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(QVariantList items READ items WRITE setItems NOTIFY itemsChanged)
public:
    qint64 selection() const { return m_selection; }
    void setSelection(qint64 selection)
    {
        m_selection = selection;
        emit selectionChanged();
    }
    QVariantList items() const { return m_items; }
    void setItems(const QVariantList &items)
    {
        m_items = items;
        emit itemsChanged();
    }
signals:
    void selectionChanged();
    void itemsChanged();

private:
    qint64 m_selection = 0;
    QVariantList m_items;
};

class SelectionDocument : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *state READ state CONSTANT)
public:
    SelectionState *state() const { return m_state; }

private:
    // The state has no Qt parent; the document creates it and deletes it in its own destructor.
    SelectionState *m_state = new SelectionState;
public:
    ~SelectionDocument() override { delete m_state; }
};

struct CoverFlowFixture : ::testing::Test
{
    // Sizes and shows the view before any test body runs; EXPECT lets the test go on even if the
    // window is never exposed.
    CoverFlowFixture()
    {
        view.resize(600, 300);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Colours cycle through the five with i % 5, so a count of 7 gives colours 0, 1, 2, 3, 4, 0,
    // 1.
    QVariantList colouredContent(int count = 5)
    {
        QVariantList content;
        for (int i = 0; i < count; ++i)
            content.append(solidPicture(fiveColours().at(i % 5)));
        return content;
    }

    // Polls until every item state reports a loaded image; a view with no items passes at once.
    bool waitForPictures()
    {
        return TestSupport::waitFor([this] {
            for (const auto &item : view.itemStates()) {
                if (!item.hasImage)
                    return false;
            }
            return true;
        });
    }

    void select(qint64 index)
    {
        // finishAnimation makes the geometry and the picture show the final position rather than a
        // frame in the middle of the move.
        view.setSelectionIndex(index);
        view.finishAnimation();
    }

    // Renders the view into a pixmap and converts it, so tests can check pixels.
    QImage picture() { return view.grab().toImage(); }

    // A point on side item `index` where the selection does not cover it.
    QPointF sidePoint(qint64 index) const
    {
        const QRectF item = view.rectForItemAtIndex(index);
        const QRectF selected = view.rectForItemAtIndex(view.selectionIndex());
        // Takes the midpoint between the side item's edge, clamped to the view, and the near edge
        // of the selection; for an item spanning -40..160 left of a selection at 200..400, x = (0
        // + 200) / 2 = 100.
        const qreal x = index < view.selectionIndex() ? (std::max(item.left(), 0.0) + selected.left()) / 2
                                                      : (selected.right() + std::min(item.right(), qreal(view.width()))) / 2;
        return QPointF(x, item.center().y());
    }

    void click(QPointF at, Qt::KeyboardModifiers modifiers = {})
    {
        // toPoint rounds the fractional point to whole pixels before pressing, and the animation
        // is then finished so the result can be checked.
        ScreenPress::clickAt(&view, at.toPoint(), Qt::LeftButton, modifiers);
        view.finishAnimation();
    }

    BRTCoverFlowView view;
};
