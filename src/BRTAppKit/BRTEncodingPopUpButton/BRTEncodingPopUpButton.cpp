#include "tabwright/BRTAppKit/BRTEncodingPopUpButton/BRTEncodingPopUpButton.h"

#include "tabwright/FoundationExtensions/Encodings/BRTEncodingManager.h"
#include "tabwright/platform/NotificationCenter.h"
#include "tabwright/platform/StringEncodings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

using namespace tabwright;

BRTEncodingPopUpButton::BRTEncodingPopUpButton(QWidget *parent)
    : QComboBox(parent)
    , m_defaultEncoding(StringEncodings::NoEncoding)
{
    // First connection, so the guard runs before anyone else hears of a
    // selection that it takes back.
    connect(this, &QComboBox::currentIndexChanged, this, &BRTEncodingPopUpButton::keepSelectionOffReservedItems);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!isReservedItem(index))
            emit encodingActivated(BRTEncodingManager::encodingOfItem(this, index));
    });

    // The list's own filters (installed when view() first builds it) pick an
    // item on release or Return; ours go in later, so they run first and can
    // catch the customise item before it becomes the selection.
    view()->installEventFilter(this);
    view()->viewport()->installEventFilter(this);

    NotificationCenter::defaultCenter()->addObserver(
        this, QLatin1String(BRTEncodingManager::EncodingsListChangedNotification), nullptr,
        [this](const Notification &) { encodingsListChanged(); });
}

BRTEncodingPopUpButton::~BRTEncodingPopUpButton()
{
    NotificationCenter::defaultCenter()->removeObserver(this);
}

void BRTEncodingPopUpButton::setEncodingDefaultEntry(StringEncoding encoding, bool defaultEntry)
{
    m_defaultEncoding = encoding;
    m_hasDefaultEntry = defaultEntry;
    BRTEncodingManager::sharedInstance()->setupPopUpSelectedEncodingWithDefaultEntry(this, encoding, defaultEntry);
}

StringEncoding BRTEncodingPopUpButton::selectedEncoding() const
{
    return BRTEncodingManager::encodingOfItem(this, currentIndex());
}

void BRTEncodingPopUpButton::selectItemAtIndex(int index)
{
    if (index >= 0 && index + 2 <= count())
        setCurrentIndex(index);
}

void BRTEncodingPopUpButton::encodingsListChanged()
{
    const StringEncoding selected = selectedEncoding();
    if (selected != 0 && selected != StringEncodings::NoEncoding)
        m_defaultEncoding = selected;
    BRTEncodingManager::sharedInstance()->setupPopUpSelectedEncodingWithDefaultEntry(this, m_defaultEncoding,
                                                                                     m_hasDefaultEntry);
}

bool BRTEncodingPopUpButton::isCustomizeItem(int index) const
{
    return index >= 0 && index < count() && itemData(index, BRTEncodingManager::CustomizeItemRole).toBool();
}

bool BRTEncodingPopUpButton::isReservedItem(int index) const
{
    return isCustomizeItem(index)
           || (index >= 0 && index < count()
               && itemData(index, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator"));
}

void BRTEncodingPopUpButton::keepSelectionOffReservedItems(int index)
{
    if (!isReservedItem(index)) {
        m_lastChoiceIndex = index;
        return;
    }
    // A reserved item can only be current when nothing else is left to
    // choose (the list was cleared); otherwise the last choice comes back.
    if (m_lastChoiceIndex >= 0 && m_lastChoiceIndex < count() && !isReservedItem(m_lastChoiceIndex))
        setCurrentIndex(m_lastChoiceIndex);
}

void BRTEncodingPopUpButton::customize()
{
    hidePopup();
    // One key can reach the list twice (shortcut check, then key press).
    if (m_customizePending)
        return;
    m_customizePending = true;
    // After the list has closed, so the panel is the window that comes up.
    QTimer::singleShot(0, this, [this] {
        m_customizePending = false;
        BRTEncodingManager::sharedInstance()->showPanel(this);
    });
}

void BRTEncodingPopUpButton::showPopup()
{
    m_popupShown.start();
    m_pressedInPopup = false;
    QComboBox::showPopup();
}

bool BRTEncodingPopUpButton::eventFilter(QObject *watched, QEvent *event)
{
    QAbstractItemView *list = view();
    const bool onViewport = watched == list->viewport();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (onViewport)
            m_pressedInPopup = true;
        break;
    case QEvent::MouseButtonRelease: {
        if (!onViewport)
            break;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex under = list->indexAt(mouse->position().toPoint());
        // The release that ends the click opening the list is not a choice.
        const bool opening = !m_pressedInPopup && m_popupShown.isValid()
                             && m_popupShown.elapsed() < QApplication::doubleClickInterval();
        if (under.isValid() && isCustomizeItem(under.row()) && !opening) {
            customize();
            return true;
        }
        break;
    }
    // The list takes Return as early as the shortcut check that precedes
    // the key press.
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        if (watched != list)
            break;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select)
            && isCustomizeItem(list->currentIndex().row())) {
            customize();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QComboBox::eventFilter(watched, event);
}
