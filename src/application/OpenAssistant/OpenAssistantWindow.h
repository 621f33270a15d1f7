// The open assistant: a modal dialog that proposes how to read a file
// (encoding, separator, header and trim switches, whether a backslash
// escapes, plus the line ending and quoting for later saves) and previews
// the file's first rows, read again on every change. It serves both for opening a file and for importing one into
// a document; only the title differs. States: proposing, then ended with the
// pressed button's tag (1 = OK). Owned by whoever runs it (OpenAssistant.h).
#pragma once

#include "tabwright/application/Presets/CSVImportExportPreset.h"
#include "tabwright/application/OpenAssistant/CSVPreviewSource.h"

#include <QDialog>

class BRTEncodingPopUpButton;
class BRTLineNumberRulerWithMarker;
class CSVPreviewModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QTableView;
class QWidget;

class OpenAssistantWindow : public QDialog
{
    Q_OBJECT
public:
    enum class Purpose { Open, Import };

    // Proposes settings for the file at `path` (its encoding guess; separator,
    // line ending and switches from the user defaults; a separator and a line
    // ending found in the file over the default ones; whether a backslash
    // escapes as the previewed bytes tell, else as the file was last written
    // here, else as files always were read), reads the first preview and
    // titles the window. A file that cannot be read gives an empty preview.
    OpenAssistantWindow(const QString &path, Purpose purpose, QWidget *parent = nullptr);
    ~OpenAssistantWindow() override;

    // Ends the modal run with the tag of `sender` (OK carries 1, Cancel 0).
    void closeOpenAssistantWindow(QObject *sender);

    // The chosen settings as a read preset. Its line end is the pop-up's
    // once the user changed it, else the one found in the file (NotFound
    // when the previewed text has none: the read then finds it).
    CSVImportExportPreset preset() const;

    // Stores the six choices as the user's defaults; the line ending is the
    // pop-up's.
    void storeChoicesAsDefaults() const;

    // Reads the preview again with the current choices.
    void loadCSVPreview();

    BRTEncodingPopUpButton *encodingPopUp() const { return m_encodingPopUp; }
    QComboBox *separatorPopUp() const { return m_separatorPopUp; }
    QComboBox *lineEndingPopUp() const { return m_lineEndingPopUp; }
    QCheckBox *firstRowIsHeaderButton() const { return m_firstRowIsHeaderButton; }
    QCheckBox *trimSpacesButton() const { return m_trimSpacesButton; }
    QCheckBox *forceQuotesButton() const { return m_forceQuotesButton; }
    QCheckBox *backslashEscapesButton() const { return m_backslashEscapesButton; }
    QTableView *previewTableView() const { return m_tableView; }
    const CSVPreviewModel *previewModel() const { return m_previewModel; }
    // Shown while the previewed text holds bytes the encoding cannot decode.
    bool isWarningShown() const;

private:
    void buildControls();
    QWidget *buildPreview();
    QWidget *buildWarning();
    void proposeSettings();
    // As the file was last written here (the per-file store), or true.
    bool storedBackslashEscapes() const;
    void buildTableViewColumns();

    CSVPreviewSource m_source;
    BRTCSVLineEndType m_detectedLineEnd = NotFound;
    // The user picked a line ending in the pop-up.
    bool m_lineEndingChosen = false;
    bool m_showingDetectedLineEnd = false;

    BRTEncodingPopUpButton *m_encodingPopUp = nullptr;
    QComboBox *m_separatorPopUp = nullptr;
    QComboBox *m_lineEndingPopUp = nullptr;
    QCheckBox *m_firstRowIsHeaderButton = nullptr;
    QCheckBox *m_trimSpacesButton = nullptr;
    QCheckBox *m_forceQuotesButton = nullptr;
    QCheckBox *m_backslashEscapesButton = nullptr;
    QTableView *m_tableView = nullptr;
    BRTLineNumberRulerWithMarker *m_ruler = nullptr;
    CSVPreviewModel *m_previewModel = nullptr;
    QWidget *m_warning = nullptr;
};
