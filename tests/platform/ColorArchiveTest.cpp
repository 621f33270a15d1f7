#include "tabwright/platform/ColorArchive.h"

#include "tabwright/platform/KeyedArchive.h"

#include <gtest/gtest.h>

#include <limits>

TEST(ColorArchive, ColoursRoundTripExactlyWithTheirAlpha)
{
    const QColor colors[] = {
        QColor::fromRgbF(1.0f, 0.4f, 0.4f, 1.0f),
        QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.0f), // transparent stays transparent
        QColor::fromRgbF(1.0f, 191 / 255.0f, 1.0f),
        QColor(12, 34, 56, 78),
        QColor::fromHsvF(0.3f, 0.5f, 0.7f), // stored by its RGB components
    };
    for (const QColor &color : colors) {
        const std::optional<QColor> back = ColorArchive::colorWithArchivedData(ColorArchive::archivedData(color));
        ASSERT_TRUE(back) << color.name(QColor::HexArgb).toStdString();
        EXPECT_EQ(back->rgba64(), color.toRgb().rgba64()) << color.name(QColor::HexArgb).toStdString();
    }
}

TEST(ColorArchive, RefusesWhatIsNotAColour)
{
    QCborMap missingAlpha{{QStringLiteral("red"), 1.0}, {QStringLiteral("green"), 1.0}, {QStringLiteral("blue"), 1.0}};
    QCborMap outOfRange = missingAlpha;
    outOfRange.insert(QStringLiteral("alpha"), 1.5);
    QCborMap notANumber = missingAlpha;
    notANumber.insert(QStringLiteral("alpha"), std::numeric_limits<double>::quiet_NaN());
    QCborMap text = missingAlpha;
    text.insert(QStringLiteral("alpha"), QStringLiteral("1"));

    const std::pair<const char *, QCborValue> cases[] = {
        {"not a map", QCborValue(1.0)},
        {"empty map (an invalid colour)", QCborMap()},
        {"missing alpha", missingAlpha},
        {"component above 1", outOfRange},
        {"NaN component", notANumber},
        {"text component", text},
    };
    for (const auto &[what, value] : cases)
        EXPECT_FALSE(ColorArchive::colorFromArchive(value)) << what;

    EXPECT_FALSE(ColorArchive::colorWithArchivedData(QByteArray("not cbor at all")));
    EXPECT_FALSE(ColorArchive::colorWithArchivedData(QByteArray()));
    EXPECT_TRUE(ColorArchive::archived(QColor()).isEmpty());
}
