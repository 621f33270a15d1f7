// A number with an optional info text, shown by the app measurement
// formatter as "number info". Compares and equals by its number only, so
// it has no hash: never use it as a key of a hashed container.
#pragma once

#include <QCborMap>
#include <QMetaType>
#include <QString>
#include <QVariant>

class BRTNumberContainer
{
public:
    static inline const QString NumberObjectKey = QStringLiteral("numberObject");
    static inline const QString InfoStringKey = QStringLiteral("infoString");

    BRTNumberContainer() = default;
    static BRTNumberContainer numberContainerWithNumberAndInfoString(double number, const QString &infoString);

    double numberObject() const { return m_numberObject; }
    void setNumberObject(double number) { m_numberObject = number; }
    // Null when there is none.
    QString infoString() const { return m_infoString; }
    void setInfoString(const QString &infoString) { m_infoString = infoString; }

    // Against a number, or against another container's number: -1, 0 or 1.
    // Anything else compares as 0.
    int compare(const QVariant &other) const;
    bool isEqual(const QVariant &other) const;

    void encodeWithCoder(QCborMap &coder) const;
    static BRTNumberContainer initWithCoder(const QCborMap &coder);

private:
    double m_numberObject = 0.0;
    QString m_infoString;
};

Q_DECLARE_METATYPE(BRTNumberContainer)
