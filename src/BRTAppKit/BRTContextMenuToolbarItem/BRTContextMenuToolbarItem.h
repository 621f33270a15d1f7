// A toolbar item whose view is a 32 x 32 borderless BRTDelayedPopUpButton:
// pressing it opens the item's menu under it. The item keeps its image twice,
// 32 x 32 for a regular toolbar and 24 x 24 for a small one (a toolbar whose
// icon size is 24 or less), and `validate()` shows the one that fits and
// enables the item. The action is target-action: the name of a slot taking
// the sender, `void name(QObject *sender)`, sent to the target or, without
// one, to the focus widget of the button's window when the button is
// clicked. A toolbar's delegate is the QObject in its "delegate" property;
// it may have the invokable `bool validateToolbarItem(QAction *)` or
// `bool validateUserInterfaceItem(QAction *)`. The item owns the button
// until a toolbar shows it; the menu and the target are not owned.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidgetAction>

#include <memory>

class BRTDelayedPopUpButton;
class QMenu;
class QToolBar;

class BRTContextMenuToolbarItem : public QWidgetAction
{
    Q_OBJECT

public:
    enum SizeMode { SizeModeRegular = 1, SizeModeSmall = 2 };

    explicit BRTContextMenuToolbarItem(const QString &itemIdentifier, QObject *parent = nullptr);
    ~BRTContextMenuToolbarItem() override;

    QString itemIdentifier() const { return m_itemIdentifier; }
    BRTDelayedPopUpButton *popupCell() const { return m_button; }

    QString label() const { return text(); }
    void setLabel(const QString &label) { setText(label); }

    QMenu *menu() const;
    void setMenu(QMenu *menu);
    // A menu item titled with the label, without action, with the menu as
    // its submenu: how the item appears where the toolbar has no room.
    QAction *menuFormRepresentation() const { return m_menuFormRepresentation.get(); }

    QByteArray action() const { return m_action; }
    void setAction(const QByteArray &action) { m_action = action; }
    QObject *target() const { return m_target; }
    void setTarget(QObject *target) { m_target = target; }

    QImage image() const { return m_shownImage; }
    void setImage(const QImage &image);
    QImage smallImage() const { return m_smallImage; }
    QImage regularImage() const { return m_regularImage; }

    QString toolTip() const;
    void setToolTip(const QString &toolTip);

    void validate();

    // The toolbar showing the item, or null.
    QToolBar *toolbar() const;
    static SizeMode sizeModeOfToolbar(const QToolBar *toolbar);

private:
    void showImage(const QImage &image);
    void sendAction();
    QObject *actionReceiver() const;

    QString m_itemIdentifier;
    BRTDelayedPopUpButton *m_button;
    std::unique_ptr<QAction> m_menuFormRepresentation;
    QByteArray m_action;
    QPointer<QObject> m_target;
    QImage m_regularImage;
    QImage m_smallImage;
    QImage m_shownImage;
};
