#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorViewController.h"

#include "tabwright/platform/StringsTable.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

using namespace tabwright;

namespace {

const QString Table = QStringLiteral("BRTTextViewInspector");

// A grey, centred message, as the platform shows an empty inspector.
QWidget *messageView(const QString &key, const QString &name)
{
    auto *view = new QWidget;
    view->setObjectName(name);
    auto *layout = new QVBoxLayout(view);
    auto *label = new QLabel(StringsTable::localizedString(Table, key), view);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPixelSize(18);
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #999999;"));
    layout->addWidget(label);
    view->resize(std::max(220, view->sizeHint().width()), 60);
    view->hide();
    return view;
}

} // namespace

BRTTextViewInspectorViewController::BRTTextViewInspectorViewController()
    : m_noSelectionView(messageView(QStringLiteral("BRTTextViewInspectorNoSelection"), QStringLiteral("noSelectionView")))
    , m_multipleSelectionView(messageView(QStringLiteral("BRTTextViewInspectorMultipleValues"),
                                          QStringLiteral("multipleSelectionView")))
{
}

BRTTextViewInspectorViewController &BRTTextViewInspectorViewController::sharedTextViewInspectorViewController()
{
    // Created once, on first use (thread-safe), and never destroyed: the
    // views must outlive every inspector that borrows them.
    static auto *controller = new BRTTextViewInspectorViewController;
    return *controller;
}

void BRTTextViewInspectorViewController::returnView(QWidget *view)
{
    if (!view)
        return;
    view->hide(); // hidden first: a widget without parent would become a window
    view->setParent(nullptr);
}
