/*
 * Keeps the shared theme registry, a hash from key to an owning pointer, which is filled with the
 * six built-in themes on the first call to sharedThemeManager. Lookups return raw pointers that
 * live as long as the registry entry. A key that misses is retried under the process-wide default
 * key.
 */
#include "tabwright/BRTAppKit/BRTTheme/BRTThemeManager.h"

#include "tabwright/BRTAppKit/BRTTheme/BRTBuiltInThemes.h"
#include "tabwright/platform/ProgrammerError.h"

using namespace tabwright;

namespace {

QString &defaultThemeKey()
{
    // Starts as a null QString, so until setKeyOfDefaultThemeKey runs, a key that misses yields
    // null.
    static QString key;
    return key;
}

} // namespace

BRTThemeManager &BRTThemeManager::sharedThemeManager()
{
    static BRTThemeManager manager;
    return manager;
}

BRTThemeManager::BRTThemeManager()
{
    m_themes.reserve(10);
    registerDefaultThemes();
}

void BRTThemeManager::registerDefaultThemes()
{
    setThemeForKey(std::make_shared<BRTGlassTheme>(), QStringLiteral("BRTGlassTheme"));
    setThemeForKey(std::make_shared<BRTFlatDarkTheme>(), QStringLiteral("BRTFlatDarkTheme"));
    setThemeForKey(std::make_shared<BRTHUDTheme>(), QStringLiteral("BRTHUDTheme"));
    setThemeForKey(std::make_shared<BRTGrayTheme>(), QStringLiteral("BRTGrayTheme"));
    setThemeForKey(std::make_shared<BRTLightGrayTheme>(), QStringLiteral("BRTLightGrayTheme"));
    setThemeForKey(std::make_shared<BRTWhiteTheme>(), QStringLiteral("BRTWhiteTheme"));
}

BRTTheme *BRTThemeManager::themeForKey(const QString &key) const
{
    // A null key names nothing, not even a theme under the empty key.
    if (!key.isNull()) {
        if (const auto found = m_themes.constFind(key); found != m_themes.constEnd())
            return found->get();
    }
    const QString &fallback = defaultThemeKey();
    if (fallback.isNull())
        return nullptr;
    // The default key may name no entry; value() then gives an empty pointer and the result is
    // null. With the default set to "BRTHUDTheme", a lookup of "Nope" returns the HUD theme.
    return m_themes.value(fallback).get();
}

void BRTThemeManager::setThemeForKey(std::shared_ptr<BRTTheme> theme, const QString &key)
{
    if (!theme)
        ProgrammerError::raise(InvalidArgumentException,
                               QStringLiteral("setThemeForKey: theme cannot be nil (key: %1)").arg(key));
    if (key.isNull())
        ProgrammerError::raise(InvalidArgumentException, QStringLiteral("setThemeForKey: key cannot be nil"));
    // Inserting under a used key replaces the entry and drops the registry's hold on the old
    // theme.
    m_themes.insert(key, std::move(theme));
}

QString BRTThemeManager::keyOfDefaultTheme()
{
    return defaultThemeKey();
}

void BRTThemeManager::setKeyOfDefaultThemeKey(const QString &key)
{
    defaultThemeKey() = key;
}

BRTTheme *themeForKey(const QString &key)
{
    return BRTThemeManager::sharedThemeManager().themeForKey(key);
}
