/*
 * Sets up a QFileDialog for saving CSV or TXT, attaches an accessory widget and finds it again,
 * and dims a parent window while a sheet is up. The accessory is remembered in a dynamic property
 * on the dialog, so accessoryView() needs no subclass. dimWindowForSheet() pairs the prepare call
 * with a closure that the caller runs once the sheet has ended.
 */
#include "tabwright/application/Saving/CSVSavePanel.h"

#include "tabwright/BRTAppKit/BRTSheetPresentation/BRTSheetPresentation.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QPointer>
#include <QRegularExpression>

namespace {

// Property name shared by setAccessoryView() and accessoryView().
const char *const kAccessoryProperty = "csvAccessoryView";

// "CSV (*.csv)" -> "csv"
QString suffixOfFilter(const QString &filter)
{
    // Compiled once; the first "*.ext" of a filter wins, so "TXT (*.txt *.TXT)" gives "txt" and a
    // typed name gains a lower-case extension.
    static const QRegularExpression firstPattern(QStringLiteral("\\*\\.(\\w+)"));
    return firstPattern.match(filter).captured(1);
}

} // namespace

namespace CSVSavePanel {

void configureSavePanel(QFileDialog *panel)
{
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setOption(QFileDialog::ReadOnly, false);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setNameFilters({QStringLiteral("CSV (*.csv *.CSV)"), QStringLiteral("TXT (*.txt *.TXT)")});
    panel->setDefaultSuffix(QStringLiteral("csv"));
    // Keeps the default suffix matched to the type the user picks, instead of the initial "csv".
    QObject::connect(panel, &QFileDialog::filterSelected, panel,
                     [panel](const QString &filter) { panel->setDefaultSuffix(suffixOfFilter(filter)); });
}

void setAccessoryView(QFileDialog *panel, QWidget *accessoryView)
{
    // Qt's own dialog lays itself out on a grid; a new last row spanning
    // every column puts the view under the buttons, where it stays visible
    // whatever the panel's size.
    auto *grid = qobject_cast<QGridLayout *>(panel->layout());
    // The view becomes the dialog's child even when the layout is not a grid; it is then not
    // placed in any layout.
    accessoryView->setParent(panel);
    if (grid)
        grid->addWidget(accessoryView, grid->rowCount(), 0, 1, grid->columnCount());
    // Stored as a QObject pointer; with the property unset, the lookup below yields null.
    panel->setProperty(kAccessoryProperty, QVariant::fromValue(static_cast<QObject *>(accessoryView)));
}

QWidget *accessoryView(const QFileDialog *panel)
{
    return qobject_cast<QWidget *>(panel->property(kAccessoryProperty).value<QObject *>());
}

std::function<void()> dimWindowForSheet(QWidget *window)
{
    // Without a window the caller still gets a closure to call, one that does nothing.
    if (!window)
        return [] {};
    BRTSheetPresentation::sharedSheetPresentation()->prepareSheetPresentationForWindow(window);
    // If the window is destroyed before the closure runs, the guard turns null and the clean-up is
    // skipped.
    return [guard = QPointer<QWidget>(window)] {
        if (guard)
            BRTSheetPresentation::sharedSheetPresentation()->cleanUpSheetPresentationForWindow(guard);
    };
}

} // namespace CSVSavePanel
