// A table view that offers the Delete keys (Backspace and forward Delete) to
// its delegate before handling them itself. The delegate is not owned and
// must outlive the table or be cleared; without one, or with one that does
// not take the keys, the table behaves like any QTableView.
#pragma once

#include <QTableView>

class QKeyEvent;
class BRTTableViewExtension;

// What a table's delegate may implement. Every method is optional: the table
// asks `respondsTo...()` first and calls the method only on a true answer.
class BRTTableViewExtensionDelegate
{
public:
    virtual ~BRTTableViewExtensionDelegate() = default;

    virtual bool respondsToTableViewDidReceiveDeleteEvent() const { return false; }
    // Handles a Delete key pressed in `tableView`; the table does nothing more.
    virtual void tableViewDidReceiveDeleteEvent(BRTTableViewExtension *tableView, QKeyEvent *event)
    {
        Q_UNUSED(tableView);
        Q_UNUSED(event);
    }
};

class BRTTableViewExtension : public QTableView
{
    Q_OBJECT

public:
    explicit BRTTableViewExtension(QWidget *parent = nullptr);

    BRTTableViewExtensionDelegate *delegate() const { return m_delegate; }
    void setDelegate(BRTTableViewExtensionDelegate *delegate) { m_delegate = delegate; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    BRTTableViewExtensionDelegate *m_delegate = nullptr;
};
