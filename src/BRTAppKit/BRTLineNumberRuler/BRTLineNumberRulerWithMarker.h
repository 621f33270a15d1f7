// The row-number ruler with the blue marker tag: one picture shared by all
// markers, drawn by code and cached per size and pixel ratio, plus the
// convenience calls find and replace uses, and (when editable) clicks that
// toggle a row's marker. Owned like any widget by its parent.
#pragma once

#include "tabwright/BRTAppKit/BRTLineNumberRuler/BRTLineNumberRuler.h"

#include <QSizeF>

class BRTLineNumberRulerWithMarker : public BRTLineNumberRuler
{
    Q_OBJECT

public:
    // Editable from the start.
    explicit BRTLineNumberRulerWithMarker(QAbstractScrollArea *scrollView, QWidget *parent = nullptr);
    // Restored from an archive as the base ruler is; not editable, since the
    // switch is not archived.
    BRTLineNumberRulerWithMarker(const QCborMap &coder, QAbstractScrollArea *scrollView, QWidget *parent = nullptr);

    // Also gives the marker picture the new width (its height stays 13).
    void setRuleThickness(qreal thickness) override;

    // The shared marker picture. The first call fixes its size; later calls
    // answer the same picture whatever size they ask for.
    QImage markerImageWithSize(const QSizeF &size);

    // Marks the 1-based line and redisplays, unless it is marked already.
    void addMarkerWithLineNumber(quint64 lineNumber);
    // Marks every 1-based line of the list (any order) with one redisplay.
    void addMarkersWithLineNumbers(const QList<quint64> &lineNumbers);
    // Leaves the line as the only marked one.
    void addSingleMarkerWithLineNumber(quint64 lineNumber);

    bool editable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }

protected:
    QImage markerImage(qreal devicePixelRatio) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QImage renderedMarker(qreal devicePixelRatio);

    bool m_editable = true;
    std::optional<QSizeF> m_markerSize;
    QImage m_renderedMarker; // m_markerSize at its own pixel ratio
};
