// The controls that choose how a document is written, shown below the file
// list of the Save and Export panels: encoding, separator, line ending,
// column titles as first line, quotes around every field and, for Export
// only, "only selected rows". It shows a preset and copies itself back into
// one; it keeps no preset of its own. Owned by the panel it is placed in.
#pragma once

#include <QWidget>

class BRTEncodingPopUpButton;
class CSVImportExportPreset;
class QCheckBox;
class QComboBox;

class CSVPresetAccessoryView : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { Save, Export };

    explicit CSVPresetAccessoryView(Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }

    BRTEncodingPopUpButton *encodingPopup() const { return m_encodingPopup; }
    QComboBox *separatorPopup() const { return m_separatorPopup; }
    QComboBox *lineEndingPopup() const { return m_lineEndingPopup; }
    QCheckBox *firstRowIsHeaderButton() const { return m_firstRowIsHeaderButton; }
    QCheckBox *forceQuotesButton() const { return m_forceQuotesButton; }
    // Null in the Save kind: Save has no control for that switch.
    QCheckBox *onlySelectedRowsButton() const { return m_onlySelectedRowsButton; }

    // Shows the preset's encoding (without an "Automatic" entry), separator,
    // line ending, header and quote switches and, in the Export kind, its
    // selected-rows switch. Sends no changed().
    void showPreset(const CSVImportExportPreset &preset);
    // The selected-rows box is usable only while rows are selected; without
    // a selection it is off whatever the preset says.
    void setSelectedRowsAvailable(bool available, bool on);

    // Copies the controls into `preset`: the five settings and, in the
    // Export kind, the selected-rows switch.
    void copyToPreset(CSVImportExportPreset &preset) const;

signals:
    // The user changed one of the controls.
    void changed();

private:
    Kind m_kind;
    BRTEncodingPopUpButton *m_encodingPopup;
    QComboBox *m_separatorPopup;
    QComboBox *m_lineEndingPopup;
    QCheckBox *m_firstRowIsHeaderButton;
    QCheckBox *m_forceQuotesButton;
    QCheckBox *m_onlySelectedRowsButton = nullptr;
    bool m_showingPreset = false;
};
