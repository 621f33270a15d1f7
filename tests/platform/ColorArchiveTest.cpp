/*
 * Checks that ColorArchive turns a QColor into CBOR bytes and reads it back unchanged: plain RGB
 * exactly with its alpha, extended-range colours with their kind, and other colour models as their
 * RGB form. It also checks that a map lacking a component, or holding one outside 0 to 1, NaN or
 * text, is refused, as are bytes that are not CBOR and an invalid colour.
 */
#include "tabwright/platform/ColorArchive.h"

#include "tabwright/platform/KeyedArchive.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

using namespace tabwright;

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
        // Compared as 16-bit RGBA of the colour's RGB form, so the HSV input passes only if its
        // RGB components survive exactly.
        const std::optional<QColor> back = ColorArchive::colorWithArchivedData(ColorArchive::archivedData(color));
        ASSERT_TRUE(back) << color.name(QColor::HexArgb).toStdString();
        EXPECT_EQ(back->rgba64(), color.toRgb().rgba64()) << color.name(QColor::HexArgb).toStdString();
    }
}

TEST(ColorArchive, RefusesWhatIsNotAColour)
{
    // The base for the bad cases: three valid components and no alpha. Each copy below adds one
    // faulty alpha, so exactly one thing is wrong in each.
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

    // Undecodable bytes and an empty array both give no colour rather than a default one.
    EXPECT_FALSE(ColorArchive::colorWithArchivedData(QByteArray("not cbor at all")));
    EXPECT_FALSE(ColorArchive::colorWithArchivedData(QByteArray()));
    // An invalid QColor archives to nothing, which fits the empty map being refused above.
    EXPECT_TRUE(ColorArchive::archived(QColor()).isEmpty());
}

// Random colours of every kind come back equal: plain RGB exactly, extended
// range with its components beyond 0 and 1 and its kind, other models as
// their RGB colour.
TEST(ColorArchive, RandomColoursComeBackEqual)
{
    // A fixed seed makes every run draw the same 400 colours, so a failure repeats with the same
    // round number.
    std::mt19937 random(20260805);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> wide(-2.0f, 3.0f);
    for (int round = 0; round < 400; ++round) {
        QColor color;
        // round % 4 cycles through the four kinds, so each kind is drawn 100 times.
        switch (round % 4) {
        case 0:
            color = QColor::fromRgbF(unit(random), unit(random), unit(random), unit(random));
            break;
        case 1:
            // Components drawn from -2 to 3 often fall outside 0 to 1, and fromRgbF then gives an
            // ExtendedRgb colour, not plain RGB.
            color = QColor::fromRgbF(wide(random), wide(random), wide(random), unit(random));
            break;
        case 2: // extended range whose components happen to lie within 0 and 1
            color = QColor::fromRgbF(unit(random), unit(random), unit(random), unit(random)).toExtendedRgb();
            break;
        default:
            color = QColor::fromHsvF(unit(random), unit(random), unit(random), unit(random));
            break;
        }
        // An extended colour is expected back as it is. Any other colour is expected as its RGB
        // form, since QColor's == compares the spec as well as the values.
        const QColor expected = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
        const std::optional<QColor> back = ColorArchive::colorWithArchivedData(ColorArchive::archivedData(color));
        ASSERT_TRUE(back) << round;
        EXPECT_EQ(*back, expected) << round << ": " << expected.redF() << ' ' << expected.greenF() << ' '
                                   << expected.blueF() << ' ' << expected.alphaF() << " came back "
                                   << back->redF() << ' ' << back->greenF() << ' ' << back->blueF() << ' '
                                   << back->alphaF();
    }
}
