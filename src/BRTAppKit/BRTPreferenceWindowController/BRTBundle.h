// A bundle folder "<Name>.<type>": an information dictionary in Info.json,
// images, and a library named by "CFBundleExecutable". Reading the
// dictionary and the images loads no code.
#pragma once

#include <QImage>
#include <QString>
#include <QVariantMap>

#include <optional>

class BRTBundle
{
public:
    // The bundle at `path`; none when it is no folder or its Info.json is
    // missing or is not a JSON object.
    static std::optional<BRTBundle> bundleWithPath(const QString &path);

    QString bundlePath() const { return m_path; }
    QVariantMap infoDictionary() const { return m_info; }
    QString stringForInfoKey(const QString &key) const { return m_info.value(key).toString(); }
    // The file of the library the bundle's code lies in; empty without one.
    QString executablePath() const;
    // The image `name` (with or without extension) of the bundle's folder.
    QImage imageForResource(const QString &name) const;

private:
    QString m_path;
    QVariantMap m_info;
};
