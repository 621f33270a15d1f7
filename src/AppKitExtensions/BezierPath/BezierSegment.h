// Measuring and cutting one cubic Bézier segment, given as four points:
// start, control point 1, control point 2, end. Distances are the
// single-precision ones of ZQDistance, so the path code's lengths agree to
// the last bit wherever they are measured.
#pragma once

#include <QPointF>

// The length to within `maximumError`: halves the segment until its control
// polygon is within the error of its chord, then takes the mean of the two.
// An error that is not positive counts as 1e-6, and at most 24 halvings are
// made, so every input ends.
double BezierLengthWithinError(const QPointF bezier[4], double maximumError);

// Cuts the segment at parameter t (de Casteljau); the two pieces share the
// cut point exactly.
void SplitBezierAtT(const QPointF bezier[4], QPointF first[4], QPointF second[4], double t);

// Cuts the segment where the first piece is `length` long, bisecting on t
// until the piece is within `maximumError` of the length or t stops moving.
void SplitBezierAtLength(const QPointF bezier[4], QPointF first[4], QPointF second[4],
                         double length, double maximumError);
