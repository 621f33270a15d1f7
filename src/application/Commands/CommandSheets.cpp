#include "CommandSheets.h"

#include "BRTSheetPresentation.h"
#include "StringsTable.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

void CommandSheets::beginDimmedSheet(QDialog *sheet, QWidget *window, SheetPresenter::DidEnd didEnd)
{
    BRTSheetPresentation::sharedSheetPresentation()->prepareSheetPresentationForWindow(window);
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
    SheetPresenter::addEndingButton(sheet, box, localizedString(QStringLiteral("LSSheetCancel")), 0,
                                    QDialogButtonBox::RejectRole);
    QPushButton *ok = SheetPresenter::addEndingButton(sheet, box, localizedString(okKey), 1);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    return box;
}

QButtonGroup *CommandSheets::makeRadioGroup(QWidget *owner, QLayout *layout, const QStringList &titleKeys)
{
    auto *group = new QButtonGroup(owner);
    for (qsizetype tag = 0; tag < titleKeys.size(); ++tag) {
        auto *button = new QRadioButton(localizedString(titleKeys.at(tag)), owner);
        group->addButton(button, int(tag));
        layout->addWidget(button);
    }
    group->button(0)->setChecked(true);
    return group;
}
