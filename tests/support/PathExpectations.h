// Comparing a path's elements with a table of expected kinds and points.
#pragma once

#include "tabwright/platform/BezierPath.h"

#include <gtest/gtest.h>

#include <vector>

namespace PathTests {

struct Expected
{
    tabwright::PathElement kind;
    std::vector<QPointF> points;
};

// Each element's kind and its points (a close-path's reported subpath start
// included) within `tolerance`.
inline void expectElements(const tabwright::BezierPath &path, const std::vector<Expected> &expected,
                           double tolerance = 1e-9)
{
    ASSERT_EQ(path.elementCount(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        QPointF points[3];
        EXPECT_EQ(path.elementAt(qsizetype(i), points), expected[i].kind) << "element " << i;
        for (size_t k = 0; k < expected[i].points.size(); ++k) {
            EXPECT_NEAR(points[k].x(), expected[i].points[k].x(), tolerance) << i << "/" << k;
            EXPECT_NEAR(points[k].y(), expected[i].points[k].y(), tolerance) << i << "/" << k;
        }
    }
}

} // namespace PathTests
