// The controls that stand in an anchored button bar: a small square push
// button and a pop-up (or pull-down) button, both 24 points high, and a
// push button with a variant of the look for use outside a bar, 22 points
// high, with a container that sizes such buttons. A pressed button comes to
// the front of its siblings so that its borders cover its neighbours'.
#pragma once

#include "tabwright/BRTAppKit/BRTAnchoredButtonBar/BRTAnchoredButtonCell.h"
#include "tabwright/BRTAppKit/BRTAnchoredButtonBar/BRTBarButtonEdges.h"

#include <QPushButton>

class QMenu;

class BRTAnchoredButton : public QPushButton, public BRTBarButtonEdges
{
    Q_OBJECT

public:
    explicit BRTAnchoredButton(QWidget *parent = nullptr);
    BRTAnchoredButton(const QString &title, QWidget *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    virtual const BRTAnchoredButtonCell &cell() const;

private:
    QImage m_image;
};

class BRTUnanchoredButton : public BRTAnchoredButton
{
    Q_OBJECT

public:
    explicit BRTUnanchoredButton(QWidget *parent = nullptr);
    BRTUnanchoredButton(const QString &title, QWidget *parent = nullptr);

protected:
    const BRTAnchoredButtonCell &cell() const override;
};

// A menu opens on a click. A pop-up shows its chosen item and checks it; a
// pull-down shows its first item as its title and offers the others.
class BRTAnchoredPopUpButton : public QPushButton, public BRTBarButtonEdges
{
    Q_OBJECT

public:
    explicit BRTAnchoredPopUpButton(QWidget *parent = nullptr);

    bool pullsDown() const { return m_pullsDown; }
    void setPullsDown(bool pullsDown);
    void addItemWithTitle(const QString &title, const QImage &image = QImage());
    int numberOfItems() const;
    QString itemTitleAtIndex(int index) const;
    int indexOfSelectedItem() const { return m_selectedIndex; }
    void selectItemAtIndex(int index);
    QMenu *menu() const { return m_menu; }

    QSize sizeHint() const override;

signals:
    // The item chosen from the menu.
    void itemActivated(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void showMenu();
    BRTBarButtonContent shownContent() const;

    QMenu *m_menu;
    QList<QImage> m_images;
    bool m_pullsDown = false;
    bool m_menuOpen = false;
    int m_selectedIndex = -1;
};

// Gives every widget put into it a height of 22 points, keeping its width.
class BRTUnanchoredButtonContainer : public QWidget
{
    Q_OBJECT

public:
    explicit BRTUnanchoredButtonContainer(QWidget *parent = nullptr);
    void awakeFromNib();

protected:
    bool event(QEvent *event) override;
};
