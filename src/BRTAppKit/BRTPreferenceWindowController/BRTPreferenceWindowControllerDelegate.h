// What the owner of the preferences window may say about its panes; every
// operation is optional and asked only when respondsTo() says so.
#pragma once

#include <QString>

enum class BRTPreferenceWindowDelegateOperation {
    ShouldLoadPreferencePane,
    DidLoadPreferencePane,
    WillSelectPreferencePane,
    DidUnselectPreferencePane,
    CategoryForPreferencePaneDefaultCategory,
    DisplayNameForCategory,
};

class BRTPreferenceWindowControllerDelegate
{
public:
    virtual ~BRTPreferenceWindowControllerDelegate() = default;
    virtual bool respondsTo(BRTPreferenceWindowDelegateOperation) const { return false; }

    // False refuses the pane.
    virtual bool shouldLoadPreferencePane(const QString &) { return true; }
    virtual void didLoadPreferencePane(const QString &) {}
    virtual void willSelectPreferencePane(const QString &) {}
    virtual void didUnselectPreferencePane(const QString &) {}
    virtual QString categoryForPreferencePaneDefaultCategory(const QString &, const QString &defaultCategory)
    {
        return defaultCategory;
    }
    // A null string gives no name.
    virtual QString displayNameForCategory(const QString &) { return {}; }
};
