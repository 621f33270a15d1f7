/*
 * Reads a bundle folder's Info.json into a variant map and resolves the executable and image files
 * by plain names inside that folder.
 */
#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTBundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

std::optional<BRTBundle> BRTBundle::bundleWithPath(const QString &path)
{
    QFile file(QDir(path).filePath(QStringLiteral("Info.json")));
    // Because of short-circuit evaluation, Info.json is opened only once the path is known to be a
    // folder.
    if (!QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return std::nullopt;
    BRTBundle bundle;
    // Stored as an absolute path, so later file lookups do not depend on the current directory.
    bundle.m_path = QFileInfo(path).absoluteFilePath();
    bundle.m_info = document.object().toVariantMap();
    return bundle;
}

QString BRTBundle::executablePath() const
{
    const QString name = stringForInfoKey(QStringLiteral("CFBundleExecutable"));
    // Only a file inside the bundle's own folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".."))
        return {};
    return QDir(m_path).filePath(name);
}

QImage BRTBundle::imageForResource(const QString &name) const
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return {};
    const QDir folder(m_path);
    // The exact name is tried before the name with ".png" appended. A file that exists but does
    // not decode falls through to the next candidate, and the result is an empty image when
    // neither loads.
    for (const QString &candidate : {name, name + QStringLiteral(".png")}) {
        const QString file = folder.filePath(candidate);
        if (QFileInfo(file).isFile()) {
            QImage image(file);
            if (!image.isNull())
                return image;
        }
    }
    return {};
}
