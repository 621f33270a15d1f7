// A pop-up of text encodings that BRTEncodingManager fills and that rebuilds
// itself, keeping the user's choice, whenever the enabled list changes. The
// separator and "Customize Encodings List…", always the last two items, are
// never the selection: choosing the customise item opens the manager's panel
// and leaves the selection as it was. Owned by its parent widget.
#pragma once

#include "tabwright/platform/Foundation.h"

#include <QComboBox>
#include <QElapsedTimer>

class BRTEncodingPopUpButton : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(bool hasDefaultEntry READ hasDefaultEntry WRITE setHasDefaultEntry)
public:
    explicit BRTEncodingPopUpButton(QWidget *parent = nullptr);
    ~BRTEncodingPopUpButton() override;

    // The encoding kept selected when the pop-up rebuilds; NoEncoding at
    // start.
    tabwright::StringEncoding defaultEncoding() const { return m_defaultEncoding; }
    void setDefaultEncoding(tabwright::StringEncoding encoding) { m_defaultEncoding = encoding; }

    // Whether the pop-up begins with "Automatic". Setting it does not rebuild.
    bool hasDefaultEntry() const { return m_hasDefaultEntry; }
    void setHasDefaultEntry(bool hasDefaultEntry) { m_hasDefaultEntry = hasDefaultEntry; }

    // Stores both and has the manager rebuild the pop-up.
    void setEncodingDefaultEntry(tabwright::StringEncoding encoding, bool defaultEntry);

    // The tag of the selected item: its encoding, or NoEncoding.
    tabwright::StringEncoding selectedEncoding() const;

    // Selects `index` only when index + 2 is at most the number of items, so
    // the trailing separator and customise item never become the selection.
    void selectItemAtIndex(int index);

    // Handler of "EncodingsListChanged".
    void encodingsListChanged();

    void showPopup() override;

signals:
    // The user chose an item that carries an encoding (or "Automatic", as
    // NoEncoding); never sent for the customise item.
    void encodingActivated(tabwright::StringEncoding encoding);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isReservedItem(int index) const;
    bool isCustomizeItem(int index) const;
    void customize();
    void keepSelectionOffReservedItems(int index);

    tabwright::StringEncoding m_defaultEncoding;
    bool m_hasDefaultEntry = false;
    int m_lastChoiceIndex = -1; // the last selection that was not a reserved item
    QElapsedTimer m_popupShown;
    bool m_pressedInPopup = false;
    bool m_customizePending = false;
};
