// A view that fills its bounds with one colour or, blended, with a vertical
// run from that colour (barely lightened) along the bottom to a much lighter
// tint along the top, painted as one-point rows. It keeps its colour and the
// blended flag in its keyed archive.
#pragma once

#include <QCborMap>
#include <QColor>
#include <QDataStream>
#include <QList>
#include <QWidget>

#include <optional>

class BRTColorBackgroundView : public QWidget
{
    Q_OBJECT

public:
    // The version this class records for its own archives.
    static constexpr int classVersion = 1;

    // Grey 0.8, not blended.
    explicit BRTColorBackgroundView(QWidget *parent = nullptr);
    explicit BRTColorBackgroundView(const QRect &frame, QWidget *parent = nullptr);

    // Keyed: the colour from "_bgColor" (none when the archive holds none or
    // a value that is not a colour) and the flag from "_blended", except
    // when the archive records a version below 2 for the view's older class
    // name, whose archives held no flag to read. The archive records this
    // class's version.
    explicit BRTColorBackgroundView(const QCborMap &coder, QWidget *parent = nullptr);
    void encodeWithCoder(QCborMap &coder) const;
    // Sequential: the class's name and version, the colour as the next
    // object and the flag as one signed char, read under the same version
    // rule. A stream that ends before the colour, or one of another class,
    // leaves no colour; one that ends before the flag leaves it off.
    explicit BRTColorBackgroundView(QDataStream &coder, QWidget *parent = nullptr);
    void encodeWithCoder(QDataStream &coder) const;

    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);
    bool blended() const { return m_blended; }
    void setBlended(bool blended);

    // The row colours of the stepped run from `start` (bottom row) towards
    // `end` over a rectangle `height` high: one per whole point, none for a
    // height below 1. The components run in single precision, as the rows
    // are painted; the top row stays one step short of `end`.
    static QList<QColor> steppedGradientColors(const QColor &start, const QColor &end, qreal height);
    // Paints those rows from the bottom of `rect` upwards; a fraction of a
    // point above the last whole row stays unpainted.
    static void drawRectWithGradientFromTo(QPainter &painter, const QRectF &rect, const QColor &start,
                                           const QColor &end);

    // What an interface editor asks of a container view.
    static QString inspectorClassName() { return QStringLiteral("PVNColorBackgroundViewInspector"); }
    static bool ibIsContainer() { return true; }
    static bool ibSupportsInsideOutSelection() { return true; }
    static bool ibShouldShowContainerGuides() { return true; }
    static bool ibDrawFrameWhileResizing() { return true; }
    QWidget *ibNearestTargetForDrag() { return this; }
    static bool canEditSelf() { return true; }
    static bool editorHandlesCaches() { return true; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_backgroundColor;
    bool m_blended = false;
};

// Class versions recorded in a keyed archive, by class name.
namespace ArchiveClassVersions {
// Nothing when the archive records none for the class.
std::optional<qint64> versionForClassName(const QCborMap &coder, const QString &className);
void setVersionForClassName(QCborMap &coder, const QString &className, qint64 version);
} // namespace ArchiveClassVersions
