// The one keeper of the unit each application context shows lengths in
// (page, font, line, text ruler). Units live in the user defaults under one
// key per context; every change is announced with the context as the
// notification's value, even for a context that has no key.
#pragma once

#include "tabwright/FoundationExtensions/Measurement/BRTMeasurementUnits.h"

#include <QString>

inline const QString BRTApplicationMeasurementCenterBRTAppUnitDidChangedNotification =
    QStringLiteral("BRTApplicationMeasurementCenterBRTAppUnitDidChangedNotification");

class BRTApplicationMeasurementCenter
{
public:
    static inline const QString PageUnitKey = QStringLiteral("BRTICPageUnitMeasurementType");
    static inline const QString FontUnitKey = QStringLiteral("BRTICFontUnitMeasurementType");
    static inline const QString LineUnitKey = QStringLiteral("BRTICLineUnitMeasurementType");
    static inline const QString TextRulerUnitKey = QStringLiteral("BRTICTextRulerUnitMeasurementType");

    // Created on first use; registers the defaults of the four contexts.
    static BRTApplicationMeasurementCenter *informationCenter();
    bool hasSharedInstances() const { return true; }

    // Registers the four defaults (page: cm, font: pt, line and ruler: mm).
    static void registerDefaults();
    // The defaults key of a context; null for an unknown one.
    static QString keyForGDNAppUnitType(GDNAppUnitType context);

    // The stored unit; 0 (points) for an unknown context.
    BRTMeasurementUnitType measurementUnitTypeForGDNAppUnitType(GDNAppUnitType context) const;
    // Stores the unit (nothing for an unknown context), then always posts.
    void setMeasurementUnitTypeForGDNAppUnitType(BRTMeasurementUnitType unit, GDNAppUnitType context);

private:
    BRTApplicationMeasurementCenter();
};
