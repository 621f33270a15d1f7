/*
 * Lays out the progress sheet: the image in a left column over four rows, and on the right the
 * title, the info text, the bar with its Cancel button and a detail line. Escape and closing go
 * through the Cancel button.
 */
#include "tabwright/BRTAppKit/BRTProgressWindowController/BRTProgressWindow.h"

#include "tabwright/platform/StringsTable.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using namespace tabwright;

namespace {
// Names both the strings table and the dialog object.
const QString TableName = QStringLiteral("BRTProgressWindow");
constexpr int ImageSize = 48;
} // namespace

BRTProgressWindow::BRTProgressWindow(QWidget *parent)
    : QDialog(parent)
    , m_imageView(new QLabel)
    , m_titleTextField(new QLabel)
    , m_infoTextField(new QLabel)
    , m_progressDescriptionTextField(new QLabel)
    , m_progressIndicator(new QProgressBar)
    , m_cancelButton(new QPushButton(StringsTable::localizedString(TableName, QStringLiteral("Cancel"))))
{
    setObjectName(TableName);
    // The image keeps a fixed square, so the layout does not change with the picture.
    m_imageView->setFixedSize(ImageSize, ImageSize);
    m_imageView->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    QFont titleFont = m_titleTextField->font();
    titleFont.setBold(true);
    m_titleTextField->setFont(titleFont);
    // Plain text keeps any markup in titles from being drawn as rich text.
    m_titleTextField->setTextFormat(Qt::PlainText);
    m_infoTextField->setTextFormat(Qt::PlainText);
    m_progressDescriptionTextField->setTextFormat(Qt::PlainText);
    QFont smallFont = m_progressDescriptionTextField->font();
    // The detail line is 85% of the base size: 13 points becomes 11.05.
    smallFont.setPointSizeF(smallFont.pointSizeF() * 0.85);
    m_progressDescriptionTextField->setFont(smallFont);
    m_progressDescriptionTextField->setForegroundRole(QPalette::PlaceholderText);
    // An empty detail line keeps its height, so the sheet does not jump.
    m_progressDescriptionTextField->setMinimumHeight(m_progressDescriptionTextField->fontMetrics().height());

    m_progressIndicator->setTextVisible(false);
    // Keeps Cancel from becoming the dialog's default button, so Enter does not press it.
    m_cancelButton->setAutoDefault(false);

    // With the button hidden the bar reaches the button's right edge.
    auto *barRow = new QHBoxLayout;
    barRow->addWidget(m_progressIndicator, 1);
    barRow->addWidget(m_cancelButton);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(20, 18, 20, 14);
    layout->setHorizontalSpacing(16);
    layout->setVerticalSpacing(6);
    // Spans rows 0 to 3, top-aligned, so a tall column on the right does not move it.
    layout->addWidget(m_imageView, 0, 0, 4, 1, Qt::AlignTop);
    layout->addWidget(m_titleTextField, 0, 1);
    layout->addWidget(m_infoTextField, 1, 1);
    layout->addLayout(barRow, 2, 1);
    layout->addWidget(m_progressDescriptionTextField, 3, 1);
    // The text column takes all extra width, and never less than 360.
    layout->setColumnStretch(1, 1);
    layout->setColumnMinimumWidth(1, 360);
}

// Reached from Escape or closing: the base reject is never called, so a hidden or disabled Cancel
// leaves the dialog open.
void BRTProgressWindow::reject()
{
    // Only the controller closes the window, when its work has ended.
    if (m_cancelButton->isVisible() && m_cancelButton->isEnabled())
        m_cancelButton->click();
}
