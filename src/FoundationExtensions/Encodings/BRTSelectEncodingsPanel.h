// The window in which the user picks the enabled encodings: a scrolling list
// with one check box per encoding, and Select All, Clear All and Revert to
// Default. It only shows and reports; BRTEncodingManager owns it, fills it
// and acts on its signals. Not modal: it blocks no other window.
#pragma once

#include "tabwright/platform/Foundation.h"

#include <QDialog>
#include <QList>

class QListWidget;
class QPushButton;

class BRTSelectEncodingsPanel : public QDialog
{
    Q_OBJECT
public:
    explicit BRTSelectEncodingsPanel(QWidget *parent = nullptr);

    // One unticked row per encoding, titled with its display name, in the
    // given order.
    void setEncodings(const QList<StringEncoding> &encodings);
    QList<StringEncoding> encodings() const;

    // Ticks exactly the rows whose encoding is in `checked`; emits nothing.
    void setCheckedEncodings(const QList<StringEncoding> &checked);
    // The ticked encodings, in row order.
    QList<StringEncoding> checkedEncodings() const;

    QListWidget *list() const { return m_list; }
    QPushButton *selectAllButton() const { return m_selectAll; }
    QPushButton *clearAllButton() const { return m_clearAll; }
    QPushButton *revertButton() const { return m_revert; }

signals:
    // The user ticked or unticked a box.
    void checkedEncodingsChanged();
    void selectAllRequested();
    void clearAllRequested();
    void revertToDefaultRequested();

private:
    QListWidget *m_list;
    QPushButton *m_selectAll;
    QPushButton *m_clearAll;
    QPushButton *m_revert;
    bool m_updating = false; // ticks set by code are not the user's
};
