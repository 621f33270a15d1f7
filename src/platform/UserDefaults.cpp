/*
 * Keeps preferences in a per-user QSettings backed by a custom file format registered once, and
 * falls back to an in-memory map of registered defaults when a key has no stored value. The typed
 * getters all read through objectForKey() and convert what they find, returning zero or empty for
 * a type they cannot convert. A mutex guards m_settings and m_registered on each access, and
 * setObjectForKey() emits defaultsChanged() after releasing it. Changes are written to disk by
 * synchronize(), which runs when the application is about to quit and on destruction.
 */
#include "tabwright/platform/UserDefaults.h"

#include "tabwright/platform/DamagedFile.h"
#include "tabwright/platform/DefaultsFileCheck.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <QMutexLocker>
#include <QSettings>
#include <QStringList>

#include <cmath>
#include <limits>

namespace tabwright {

namespace {

// The file holds the whole map as one QDataStream record, so every QVariant
// type (quint64, lists of numbers, nested maps, empty lists) round-trips
// unchanged; QSettings' own text format would turn numbers into strings and
// an empty list into nothing.
constexpr quint32 FileMagic = 0x54574446; // "TWDF"
// A file with another magic or version is rejected and set aside as damaged; nothing converts it.
constexpr quint32 FileVersion = 1;

// An unreadable file is set aside before the next write replaces it, so the
// user can still recover it by hand.
void keepDamagedFile(QIODevice &device)
{
    // Only a file-backed device has a name to keep; any other device is simply rejected.
    const auto *file = qobject_cast<QFile *>(&device);
    if (!file)
        return;
    DamagedFile::keep(file->fileName(), "The preferences file");
}

bool readDefaultsFile(QIODevice &device, QSettings::SettingsMap &map)
{
    // The header is the two quint32 values, magic and version. A file larger than the allowed body
    // plus this header is set aside without being read.
    constexpr qsizetype HeaderSize = 8;
    if (device.size() > DefaultsFileCheck::MaximumFileSize + HeaderSize) {
        keepDamagedFile(device);
        return false;
    }
    const QByteArray bytes = device.readAll();
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint32 version = 0;
    QSettings::SettingsMap read;
    in >> magic >> version;
    // Checked first: Qt's reader would recurse into any depth of nesting.
    if (magic == FileMagic && version == FileVersion
        && !DefaultsFileCheck::isSafeToRead(QByteArrayView(bytes).sliced(HeaderSize)))
        in.setStatus(QDataStream::ReadCorruptData);
    // ReadCorruptData set just above makes this skip the map read, so the check that follows sets
    // the file aside.
    if (magic == FileMagic && version == FileVersion && in.status() == QDataStream::Ok)
        in >> read;
    if (magic != FileMagic || version != FileVersion || in.status() != QDataStream::Ok) {
        keepDamagedFile(device);
        return false;
    }
    // The output map is assigned only on success; on failure QSettings is given false.
    map = read;
    return true;
}

bool writeDefaultsFile(QIODevice &device, const QSettings::SettingsMap &map)
{
    // Uses the same stream version as the reader, so both encode each QVariant the same way.
    QDataStream out(&device);
    out.setVersion(QDataStream::Qt_6_0);
    out << FileMagic << FileVersion << map;
    return out.status() == QDataStream::Ok;
}

} // namespace

// QSettings treats '/' and '\' in keys as group separators and rewrites them;
// escaping them keeps any key (such as one holding a path) exactly as given.
QString UserDefaults::settingsKey(const QString &key)
{
    QString escaped = key;
    // The % sign is escaped first so that the escapes added next are not escaped again. Example:
    // "a/b%" becomes "a%2Fb%25".
    escaped.replace(QLatin1Char('%'), QLatin1String("%25"));
    escaped.replace(QLatin1Char('/'), QLatin1String("%2F"));
    escaped.replace(QLatin1Char('\\'), QLatin1String("%5C"));
    return escaped;
}

namespace {

bool isNumber(const QVariant &value)
{
    // Bool counts as a number here, so the converting getters accept it; stringForKey() excludes
    // it separately.
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isFloatingPoint(const QVariant &value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

// Fractions are cut off toward zero; out-of-range values saturate.
qint64 integerFromDouble(double value)
{
    // NaN has no integer value and gives 0. The bounds are checked as doubles because casting an
    // out-of-range double to an integer is undefined. Examples: 1e30 gives the maximum, and -2.7
    // gives -2.
    if (std::isnan(value))
        return 0;
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

} // namespace

QSettings::Format UserDefaults::fileFormat()
{
    // Registered on the first call only; the static keeps the returned format for every later
    // QSettings.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("defaults"), readDefaultsFile, writeDefaultsFile);
    return format;
}

UserDefaults *UserDefaults::standardUserDefaults()
{
    // Every caller gets the same pointer, and nothing here deletes it, so the write at exit comes
    // from the aboutToQuit connection.
    static UserDefaults *const instance = new UserDefaults;
    return instance;
}

UserDefaults::UserDefaults()
    : m_settings(std::make_unique<QSettings>(fileFormat(), QSettings::UserScope,
                                             QStringLiteral("Tabwright"), QStringLiteral("Tabwright")))
{
    // QSettings writes by itself at the next turn of the event loop; quitting
    // may leave no further turn.
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &UserDefaults::synchronize,
                Qt::DirectConnection);
}

UserDefaults::~UserDefaults()
{
    synchronize();
}

void UserDefaults::registerDefaults(const QVariantMap &registrationDictionary)
{
    QMutexLocker lock(&m_mutex);
    // A later registration overwrites an earlier one for the same key. Registered values are only
    // kept in memory; resetAll() drops them.
    for (auto it = registrationDictionary.cbegin(); it != registrationDictionary.cend(); ++it)
        m_registered.insert(it.key(), it.value());
}

QVariant UserDefaults::objectForKey(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    // The stored value is looked up under the escaped key and the registered one under the key as
    // given.
    const QVariant stored = m_settings->value(settingsKey(key));
    if (stored.isValid())
        return stored;
    return m_registered.value(key);
}

QString UserDefaults::stringForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    if (isText(value))
        return value.toString();
    // Numbers other than bool become their decimal text; bools and all other types give an empty
    // string.
    if (isNumber(value) && value.typeId() != QMetaType::Bool)
        return value.toString();
    return {};
}

bool UserDefaults::boolForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    // Floating-point values are compared with 0.0, so 0.5 reads as true, whereas toULongLong()
    // would have cut it to 0.
    if (isFloatingPoint(value))
        return value.toDouble() != 0.0;
    if (isNumber(value))
        return value.toULongLong() != 0;
    if (isText(value)) {
        // Text reads as true for "yes" or "true" in any case, or for a nonzero integer such as " 2
        // ". "1.5" does not parse as an integer and reads as false.
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0
            || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        return text.toLongLong() != 0;
    }
    return false;
}

// Signed and unsigned reads share one 64-bit pattern: -1 stored reads as
// 18446744073709551615 unsigned and back, never narrowed through int.
qint64 UserDefaults::integerForKey(const QString &key) const
{
    return static_cast<qint64>(unsignedIntegerForKey(key));
}

quint64 UserDefaults::unsignedIntegerForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    // Unsigned types and bool convert directly, so values above the qint64 range keep all their
    // bits.
    switch (value.typeId()) {
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Bool:
        return value.toULongLong();
    default:
        break;
    }
    // Example: -2.7 becomes -2 and is then returned as that value's 64-bit pattern.
    if (isFloatingPoint(value))
        return static_cast<quint64>(integerFromDouble(value.toDouble()));
    // Signed types go through qint64, so a negative value keeps its bit pattern.
    if (isNumber(value))
        return static_cast<quint64>(value.toLongLong());
    if (isText(value)) {
        const QString text = value.toString().trimmed();
        bool ok = false;
        const quint64 unsignedValue = text.toULongLong(&ok);
        // Unsigned is tried first, so "18446744073709551615" reads whole; "-1" fails that parse
        // and reads as signed -1, which gives the same pattern.
        return ok ? unsignedValue : static_cast<quint64>(text.toLongLong());
    }
    return 0;
}

double UserDefaults::doubleForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    // A stored bool counts as a number and reads as 1.0 or 0.0.
    if (isNumber(value))
        return value.toDouble();
    if (isText(value))
        return value.toString().trimmed().toDouble();
    return 0.0;
}

QVariantList UserDefaults::arrayForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    // A QStringList converts to a list of string variants; any other type, a single string
    // included, gives an empty list.
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList)
        return value.toList();
    return {};
}

QVariantMap UserDefaults::dictionaryForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    // A QVariantHash converts to a map with the same entries.
    if (value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantHash)
        return value.toMap();
    return {};
}

QByteArray UserDefaults::dataForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    return {};
}

void UserDefaults::setObjectForKey(const QVariant &value, const QString &key)
{
    // Nothing is stored under an empty key, and no signal is emitted.
    if (key.isEmpty()) {
        qWarning("UserDefaults: ignoring a value stored under an empty key");
        return;
    }
    {
        QMutexLocker lock(&m_mutex);
        // An invalid QVariant removes the stored value, so the registered default shows through
        // again.
        if (value.isValid())
            m_settings->setValue(settingsKey(key), value);
        else
            m_settings->remove(settingsKey(key));
    }
    // Emitted after the lock is released: a slot that reads the defaults would otherwise block on
    // the non-recursive mutex this thread already holds.
    emit defaultsChanged(key);
}

void UserDefaults::synchronize()
{
    QMutexLocker lock(&m_mutex);
    // A failed write is only logged; the values stay in memory.
    m_settings->sync();
    if (m_settings->status() == QSettings::AccessError)
        qWarning("UserDefaults: could not write %s", qPrintable(m_settings->fileName()));
}

QVariantMap UserDefaults::registeredDefaults() const
{
    QMutexLocker lock(&m_mutex);
    return m_registered;
}

void UserDefaults::resetAll()
{
    QMutexLocker lock(&m_mutex);
    // The stored values are cleared and written out at once, and then the registered defaults are
    // dropped, so every getter returns its empty value until keys are set or registered again. No
    // defaultsChanged is emitted.
    m_settings->clear();
    m_settings->sync();
    m_registered.clear();
}

QString UserDefaults::fileName() const
{
    QMutexLocker lock(&m_mutex);
    return m_settings->fileName();
}

} // namespace tabwright
