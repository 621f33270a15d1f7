/*
 * Builds and presents the document commands' sheets. It dims the window around a sheet and undims
 * it before the caller's completion runs. It also makes the button box, radio groups and count
 * field the sheets are laid out from. Each helper creates widgets parented to the given owner or
 * sheet and keeps no state between calls.
 */
#include "tabwright/application/Commands/CommandSheets.h"

#include "tabwright/application/Commands/CountField.h"
#include "tabwright/BRTAppKit/BRTSheetPresentation/BRTSheetPresentation.h"
#include "tabwright/platform/StringsTable.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QColor>
#include <QLabel>
#include <QLayout>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace tabwright;

void CommandSheets::beginDimmedSheet(QDialog *sheet, QWidget *window, SheetPresenter::DidEnd didEnd)
{
    BRTSheetPresentation::sharedSheetPresentation()->prepareSheetPresentationForWindow(window);
    // The window is held by a QPointer because it may be destroyed while the sheet is up; the
    // dimming is then not cleaned up, but didEnd still runs.
    SheetPresenter::beginSheet(sheet, window, [window = QPointer<QWidget>(window), didEnd = std::move(didEnd)](qint64 code) {
        if (window)
            BRTSheetPresentation::sharedSheetPresentation()->cleanUpSheetPresentationForWindow(window);
        if (didEnd)
            didEnd(code);
    });
}

QDialogButtonBox *CommandSheets::makeEndingButtons(QDialog *sheet, const QString &okKey)
{
    auto *box = new QDialogButtonBox(sheet);
    // With the reject role, Escape ends the sheet as Cancel does, with code 0.
    SheetPresenter::addEndingButton(sheet, box, localizedString(QStringLiteral("LSSheetCancel")), 0,
                                    QDialogButtonBox::RejectRole);
    QPushButton *ok = SheetPresenter::addEndingButton(sheet, box, localizedString(okKey), 1);
    ok->setDefault(true);
    // Default and auto-default make Return press this button.
    ok->setAutoDefault(true);
    return box;
}

QButtonGroup *CommandSheets::makeRadioGroup(QWidget *owner, QLayout *layout, const QStringList &titleKeys)
{
    auto *group = new QButtonGroup(owner);
    for (qsizetype tag = 0; tag < titleKeys.size(); ++tag) {
        auto *button = new QRadioButton(localizedString(titleKeys.at(tag)), owner);
        // The button id is its position in titleKeys, so the checked id reads directly as the
        // option's tag.
        group->addButton(button, int(tag));
        layout->addWidget(button);
    }
    group->button(0)->setChecked(true);
    return group;
}

bool CommandSheets::endSheetIfShown(QDialog *sheet, qint64 tag)
{
    if (!sheet->isVisible())
        return false;
    SheetPresenter::endSheet(sheet, tag);
    return true;
}

QGroupBox *CommandSheets::makeRadioBox(QWidget *owner, const QString &boxKey, const QStringList &titleKeys,
                                       QButtonGroup **group)
{
    auto *box = new QGroupBox(localizedString(boxKey), owner);
    auto *layout = new QVBoxLayout(box);
    *group = makeRadioGroup(box, layout, titleKeys);
    return box;
}

CountField *CommandSheets::addCountField(QWidget *owner, QBoxLayout *layout, const QString &labelKey)
{
    auto *form = new QFormLayout;
    auto *count = new CountField(owner);
    form->addRow(localizedString(labelKey), count);
    auto *message = new QLabel(owner);
    // Dark red on the window's own background, across the whole sheet: the
    // refusal must be read, not guessed at in a narrow column.
    QPalette palette = message->palette();
    palette.setColor(QPalette::WindowText, QColor(200, 0, 0));
    message->setPalette(palette);
    // The field shows and hides this label itself, and it starts hidden.
    count->setMessageLabel(message);
    form->addRow(message);
    layout->addLayout(form);
    return count;
}
