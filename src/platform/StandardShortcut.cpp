/*
 * Gives the platform theme's first binding for a standard action; when the theme has none, it
 * takes the key from a small fixed table, and an action absent from both gets an empty sequence.
 */
#include "tabwright/platform/StandardShortcut.h"

#include <QList>

namespace tabwright {

namespace {

struct CommonKey
{
    QKeySequence::StandardKey key;
    QKeyCombination combination;
};

// The keys of GNOME, KDE and Windows where a theme lacks them.
constexpr CommonKey CommonKeys[] = {
    {QKeySequence::SaveAs, Qt::CTRL | Qt::SHIFT | Qt::Key_S},
    {QKeySequence::Quit, Qt::CTRL | Qt::Key_Q},
    {QKeySequence::Deselect, Qt::CTRL | Qt::SHIFT | Qt::Key_A},
};

} // namespace

QKeySequence StandardShortcut::keySequence(QKeySequence::StandardKey key)
{
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(key);
    // Of several bindings the theme lists, only the first is used.
    if (!bindings.isEmpty())
        return bindings.first();
    for (const CommonKey &common : CommonKeys) {
        if (common.key == key)
            return QKeySequence(common.combination);
    }
    // An empty sequence means the action has no key at all.
    return {};
}

} // namespace tabwright
