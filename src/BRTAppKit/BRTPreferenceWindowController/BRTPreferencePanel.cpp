/*
 * Keeps one process-wide registry of view builders, keyed by interface name, and builds a pane's
 * main view from it during the two-phase creation in initWithNibNameAndIndentifier. The builder is
 * handed the pane itself so it can set the pane's outlets. A pane deletes its view only while the
 * view has no parent; while the window shows the view, the view has a parent and the pane leaves
 * it alone.
 */
#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPreferencePanel.h"

#include "tabwright/platform/ProgrammerError.h"

#include <QFileInfo>

using namespace tabwright;

namespace {

QHash<QString, BRTPreferencePanel::ViewBuilder> &viewBuilders()
{
    // A function-local static, so the registry exists on its first use even when registerView runs
    // during static initialisation.
    static QHash<QString, BRTPreferencePanel::ViewBuilder> builders;
    return builders;
}

} // namespace

BRTPreferencePanel::BRTPreferencePanel() = default;

BRTPreferencePanel::~BRTPreferencePanel()
{
    // The window reparents the view while it shows it; otherwise it is ours.
    if (m_paneMainView && !m_paneMainView->parent())
        delete m_paneMainView;
}

void BRTPreferencePanel::registerView(const QString &name, ViewBuilder builder)
{
    // insert replaces an earlier builder registered under the same name.
    viewBuilders().insert(name, std::move(builder));
}

bool BRTPreferencePanel::respondsTo(BRTPrefPaneOperation operation) const
{
    switch (operation) {
    case BRTPrefPaneOperation::WillSelect:
    case BRTPrefPaneOperation::DidSelect:
    case BRTPrefPaneOperation::WillUnselect:
    case BRTPrefPaneOperation::DidUnselect:
    case BRTPrefPaneOperation::CategoryDisplayName:
    case BRTPrefPaneOperation::PanelDidBecomeMain:
        return true;
    default:
        return false;
    }
}

void BRTPreferencePanel::loadNibNamed(const QString &nibName, const QString &identifier)
{
    // completeBaseName drops only the last extension: "General.ui" looks up "General", and
    // "a.b.ui" looks up "a.b".
    const auto builder = viewBuilders().constFind(QFileInfo(nibName).completeBaseName());
    if (builder == viewBuilders().constEnd())
        ProgrammerError::raise(QStringLiteral("View initialization failed"),
                               QStringLiteral("%1: Could not load views resources!").arg(nibName));
    m_paneMainView = (*builder)(*this);
    m_identifier = identifier;
    m_sortOrder = 0;
}
