#include "DuplicateRowsBar.h"

#include "BRTContainerBox.h"
#include "StringsTable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

void DuplicateRowsBar::setUpColours(BRTContainerBox *bar)
{
    bar->setBackgroundColor(QColor::fromRgbF(1, 1, 0, 1));
    bar->setSecondBackgroundColor(QColor::fromRgbF(1, 1, 128 / 255.0, 1));
    bar->setHasGradient(true);
    bar->setHasLeftLine(false);
    bar->setHasRightLine(false);
    bar->setHasTopLine(false);
    bar->update();
}

QPushButton *DuplicateRowsBar::endButton(BRTContainerBox *bar)
{
    if (auto *button = bar->findChild<QPushButton *>(QLatin1String(EndButtonName)))
        return button;
    auto *text = new QLabel(localizedString(QStringLiteral("LSDuplicateRowsBarText")));
    text->setTextFormat(Qt::PlainText);
    // Dark text on the yellow box whatever the colour scheme.
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    text->setPalette(palette);
    auto *button = new QPushButton(localizedString(QStringLiteral("LSDuplicateRowsBarButton")));
    button->setObjectName(QLatin1String(EndButtonName));
    button->setAutoDefault(false);

    // Into the box's own row when it has one, else into a row of ours.
    auto *row = qobject_cast<QBoxLayout *>(bar->layout());
    if (!row) {
        QWidget *holder = bar;
        if (bar->layout()) {
            holder = new QWidget;
            bar->layout()->addWidget(holder);
        }
        row = new QHBoxLayout(holder);
        row->setContentsMargins(10, 4, 10, 5);
    }
    row->addWidget(text, 1);
    row->addWidget(button);
    return button;
}
