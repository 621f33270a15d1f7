/*
 * Builds the bar's button once and finds it again by object name afterwards, so later calls return
 * the same button instead of adding another.
 */
#include "tabwright/application/Commands/Duplicates/DuplicateRowsBar.h"

#include "tabwright/BRTAppKit/BRTContainerBox/BRTContainerBox.h"
#include "tabwright/platform/StringsTable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace tabwright;

QPushButton *DuplicateRowsBar::endButton(BRTContainerBox *bar)
{
    if (auto *button = bar->findChild<QPushButton *>(QLatin1String(EndButtonName)))
        return button;
    // Created without a parent; the addWidget call below places it inside the bar.
    auto *button = new QPushButton(localizedString(QStringLiteral("LSDuplicateRowsBarButton")));
    button->setObjectName(QLatin1String(EndButtonName));
    button->setAutoDefault(false);

    // A bar that already has a box layout just gets the button appended.
    if (auto *row = qobject_cast<QBoxLayout *>(bar->layout())) {
        row->addWidget(button);
        return button;
    }
    // Into a row of ours, beside the explanation.
    QWidget *holder = bar;
    // Any other layout cannot take the row directly, so the row goes into a holder widget added to
    // that layout.
    if (bar->layout()) {
        holder = new QWidget;
        bar->layout()->addWidget(holder);
    }
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(10, 4, 10, 4);
    auto *text = new QLabel(localizedString(QStringLiteral("LSDuplicateRowsBarText")));
    text->setTextFormat(Qt::PlainText);
    // Dark text on the yellow box whatever the colour scheme.
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    text->setPalette(palette);
    row->addWidget(text, 1);
    row->addWidget(button);
    return button;
}
