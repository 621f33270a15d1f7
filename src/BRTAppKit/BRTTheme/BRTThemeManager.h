// The process-wide registry of themes by key. It holds the six built-in
// themes under their class names from its first use to the end of the
// process; a theme registered under a used key replaces the one there.
// A miss falls back to the default key, which nothing sets by default, so an
// unknown key finds no theme and the control draws its platform look.
// Main thread only, like the drawing code that asks it.
#pragma once

#include "tabwright/BRTAppKit/BRTTheme/BRTTheme.h"

#include <QHash>
#include <QString>

#include <memory>

class BRTThemeManager
{
public:
    static BRTThemeManager &sharedThemeManager();

    // Null when neither the key nor the default key names a theme.
    BRTTheme *themeForKey(const QString &key) const;
    // Throws ProgrammerError for a null theme or a null key.
    void setThemeForKey(std::shared_ptr<BRTTheme> theme, const QString &key);

    static QString keyOfDefaultTheme();
    static void setKeyOfDefaultThemeKey(const QString &key);

    BRTThemeManager(const BRTThemeManager &) = delete;
    BRTThemeManager &operator=(const BRTThemeManager &) = delete;

private:
    BRTThemeManager();
    void registerDefaultThemes();

    QHash<QString, std::shared_ptr<BRTTheme>> m_themes;
};

// The theme a themed object's key names in the shared registry, or null.
BRTTheme *themeForKey(const QString &key);
