/*
 * Builds and drives the open and import dialog. The constructor lays out the pop-ups, switches,
 * preview table and warning, then fills the choices from the file's head and the user defaults. It
 * reads one preview before any change signal is connected. After that, each change of encoding,
 * separator or the three previewed switches rereads the preview through CSVPreviewReader and hands
 * it to the model; each read also moves the detected line end into its pop-up until the user picks
 * one. OK and Cancel end the sheet with their tags, and the caller then asks preset() and may call
 * storeChoicesAsDefaults().
 */
#include "tabwright/application/OpenAssistant/OpenAssistantWindow.h"

#include "tabwright/application/Defaults/ApplicationDefaults.h"
#include "tabwright/BRTAppKit/BRTEncodingPopUpButton/BRTEncodingPopUpButton.h"
#include "tabwright/BRTAppKit/BRTLineNumberRuler/BRTLineNumberRulerWithMarker.h"
#include "tabwright/FoundationExtensions/CSV/BRTCSVDialectGuess.h"
#include "tabwright/FoundationExtensions/CSV/BRTCSVParser.h"
#include "tabwright/application/RestorableStore/CSVRestorableDBManager.h"
#include "tabwright/application/RestorableStore/CSVRestorableRecord.h"
#include "tabwright/application/OpenAssistant/CSVPreviewModel.h"
#include "tabwright/application/OpenAssistant/CSVPreviewReader.h"
#include "tabwright/FoundationExtensions/Encodings/EncodingGuess.h"
#include "tabwright/application/Presets/PresetPopUps.h"
#include "tabwright/platform/SheetPresenter.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/SystemColors.h"
#include "tabwright/platform/Tag.h"
#include "tabwright/platform/UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Every preview column is set back to this width after each reread; the header's minimum keeps a
// dragged column from going narrower than MinimumColumnWidth.
constexpr int ColumnWidth = 200;
constexpr int MinimumColumnWidth = 100;

// The key is looked up through localizedString for the box's text, and the box is parented so the
// dialog owns it.
QCheckBox *makeCheckBox(const char *key, QWidget *parent)
{
    return new QCheckBox(localizedString(QString::fromLatin1(key)), parent);
}

} // namespace

OpenAssistantWindow::OpenAssistantWindow(const QString &path, Purpose purpose, QWidget *parent)
    : QDialog(parent)
    , m_source(path)
{
    // The controls must exist before proposeSettings fills them and before loadCSVPreview reads
    // them.
    buildControls();
    // No change signal is connected yet, so setting each control here reads no preview; the one
    // read comes after the import adjustment below.
    proposeSettings();
    if (purpose == Purpose::Import) {
        // Every imported line becomes a row: a header switch would be shown
        // and then ignored.
        m_firstRowIsHeaderButton->setChecked(false);
        // Disabled as well as unchecked, so the user cannot switch it back on.
        m_firstRowIsHeaderButton->setEnabled(false);
    }
    // This first read can already select the detected line end; the line-ending handler is not
    // connected yet, so m_lineEndingChosen stays false.
    loadCSVPreview();

    // Connected only now, so that proposing the settings reads no preview.
    connect(m_encodingPopUp, &BRTEncodingPopUpButton::encodingActivated, this, [this](StringEncoding encoding) {
        // An activation that reports NoEncoding leaves the current preview as it is.
        if (encoding != StringEncodings::NoEncoding)
            loadCSVPreview();
    });
    connect(m_separatorPopUp, &QComboBox::currentIndexChanged, this, &OpenAssistantWindow::loadCSVPreview);
    // From here on a change of the line ending is the user's own choice.
    connect(m_lineEndingPopUp, &QComboBox::currentIndexChanged, this, [this] {
        // loadCSVPreview holds m_showingDetectedLineEnd true while it selects the detected ending,
        // so that change is not taken for the user's. Once set, m_lineEndingChosen is never
        // cleared here, and a changed line ending reads no new preview.
        if (!m_showingDetectedLineEnd)
            m_lineEndingChosen = true;
    });
    // The force-quotes box is left out because the preview options carry no quoting switch, so
    // toggling it would give the same preview.
    for (QCheckBox *box : {m_firstRowIsHeaderButton, m_trimSpacesButton, m_backslashEscapesButton})
        connect(box, &QCheckBox::toggled, this, &OpenAssistantWindow::loadCSVPreview);

    const QString titleKey = purpose == Purpose::Open ? QStringLiteral("LSOpenAssistant")
                                                      : QStringLiteral("LSImportAssistant");
    // The localized title is followed by the bare file name in parentheses; for /tmp/a.csv the
    // title ends in "(a.csv)".
    setWindowTitle(QStringLiteral("%1 (%2)").arg(localizedString(titleKey), QFileInfo(path).fileName()));
}

OpenAssistantWindow::~OpenAssistantWindow() = default;

void OpenAssistantWindow::buildControls()
{
    m_encodingPopUp = new BRTEncodingPopUpButton(this);
    m_separatorPopUp = new QComboBox(this);
    m_lineEndingPopUp = new QComboBox(this);
    // The pop-up items carry tags, and the settings are later read back by tag through
    // PresetPopUps, not by row.
    PresetPopUps::fillSeparatorPopUp(m_separatorPopUp);
    PresetPopUps::fillLineEndingPopUp(m_lineEndingPopUp);
    auto *popUps = new QFormLayout;
    popUps->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    popUps->addRow(localizedString(QStringLiteral("LSOpenAssistantEncoding")), m_encodingPopUp);
    popUps->addRow(localizedString(QStringLiteral("LSOpenAssistantSeparator")), m_separatorPopUp);
    popUps->addRow(localizedString(QStringLiteral("LSOpenAssistantLineEnding")), m_lineEndingPopUp);

    m_firstRowIsHeaderButton = makeCheckBox("LSOpenAssistantFirstRowIsHeader", this);
    m_trimSpacesButton = makeCheckBox("LSOpenAssistantTrimSpaces", this);
    m_forceQuotesButton = makeCheckBox("LSOpenAssistantForceQuotes", this);
    m_backslashEscapesButton = makeCheckBox("LSOpenAssistantBackslashEscapes", this);
    auto *switches = new QVBoxLayout;
    switches->addWidget(m_firstRowIsHeaderButton);
    switches->addWidget(m_trimSpacesButton);
    switches->addWidget(m_backslashEscapesButton);
    switches->addWidget(m_forceQuotesButton);
    switches->addStretch();

    auto *settings = new QHBoxLayout;
    settings->addLayout(popUps);
    settings->addSpacing(24);
    settings->addLayout(switches);
    settings->addStretch();

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QDialogButtonBox::Ok);
    QPushButton *cancel = buttons->addButton(QDialogButtonBox::Cancel);
    // closeOpenAssistantWindow ends the sheet with these tags: OK ends it with 1 and Cancel with
    // 0.
    Tag::setTag(ok, 1);
    Tag::setTag(cancel, 0);
    for (QPushButton *button : {ok, cancel})
        connect(button, &QPushButton::clicked, this, [this, button] { closeOpenAssistantWindow(button); });
    // Return in the dialog presses OK.
    ok->setDefault(true);

    auto *bottom = new QHBoxLayout;
    // The warning takes the spare width, so the buttons stay at the right whether or not it shows.
    bottom->addWidget(buildWarning(), 1);
    bottom->addWidget(buttons);

    auto *previewLabel = new QLabel(localizedString(QStringLiteral("LSOpenAssistantPreview")), this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(settings);
    layout->addSpacing(8);
    layout->addWidget(previewLabel);
    layout->addWidget(buildPreview(), 1);
    layout->addLayout(bottom);
    // The label's mnemonic moves the keyboard focus to the preview table.
    previewLabel->setBuddy(m_tableView);

    // Keyboard order follows the layout, not the order the widgets were made in.
    const QList<QWidget *> order = {m_encodingPopUp, m_separatorPopUp, m_lineEndingPopUp,
                                    m_firstRowIsHeaderButton, m_trimSpacesButton, m_backslashEscapesButton,
                                    m_forceQuotesButton, m_tableView, buttons};
    // Each widget is chained to the next, starting at index 1, so the pairs run (0,1), (1,2) …
    // (7,8).
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    resize(780, 520);
}

// The table with the row-number ruler to its left, framed as one view.
QWidget *OpenAssistantWindow::buildPreview()
{
    auto *frame = new QFrame(this);
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);

    // The model is parented to the dialog; it is filled by each loadCSVPreview and starts with no
    // preview.
    m_previewModel = new CSVPreviewModel(this);
    m_tableView = new QTableView(frame);
    m_tableView->setModel(m_previewModel);
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->verticalHeader()->hide();
    m_tableView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // The preview selects nothing; clicks only move the focus or start editing.
    m_tableView->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableView->setWordWrap(false);
    m_tableView->setAlternatingRowColors(true);
    QHeaderView *header = m_tableView->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setMinimumSectionSize(MinimumColumnWidth);
    header->setDefaultSectionSize(ColumnWidth);
    header->setHighlightSections(false);
    // The row height is the font's line height plus 6 pixels, for example 22 for a 16-pixel font.
    m_tableView->verticalHeader()->setDefaultSectionSize(m_tableView->fontMetrics().height() + 6);

    // The ruler is built on the table view and sits to its left in the same frame, so the two look
    // like one view.
    m_ruler = new BRTLineNumberRulerWithMarker(m_tableView, frame);
    m_ruler->setEditable(false);
    m_ruler->setBackgroundColor(systemColor(SystemColor::SecondarySelectedControl));
    m_ruler->setTableHeaderView(new QHeaderView(Qt::Horizontal));

    auto *layout = new QHBoxLayout(frame);
    // Margins equal to the frame's width keep the ruler and the table inside the sunken border.
    const int inset = frame->frameWidth();
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->setSpacing(0);
    layout->addWidget(m_ruler);
    layout->addWidget(m_tableView, 1);
    return frame;
}

QWidget *OpenAssistantWindow::buildWarning()
{
    m_warning = new QWidget(this);
    const QString text = localizedString(QStringLiteral("LSOpenAssistantDecodingWarning"));
    auto *image = new QLabel(m_warning);
    // The warning icon is drawn at the style's small icon size.
    const int side = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(side, side));
    image->setToolTip(text);
    auto *label = new QLabel(text, m_warning);
    label->setWordWrap(true); // a long text wraps instead of widening the dialog
    auto *layout = new QHBoxLayout(m_warning);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(image, 0, Qt::AlignTop);
    layout->addWidget(label, 1);
    // Hiding keeps the place, so the buttons do not move when it shows.
    QSizePolicy policy = m_warning->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_warning->setSizePolicy(policy);
    // Hidden until a preview reports an encoding error.
    m_warning->hide();
    return m_warning;
}

void OpenAssistantWindow::proposeSettings()
{
    const UserDefaults *defaults = UserDefaults::standardUserDefaults();
    // The head in hand decides both guesses: the file is not read again,
    // which a pipe could not answer anyway.
    m_encodingPopUp->setEncodingDefaultEntry(EncodingGuess::encodingOfSample(m_source.head(), m_source.isTruncated()),
                                             false);

    // The defaults come first; the separator found in the head can replace the default one below.
    PresetPopUps::selectItemWithTag(m_separatorPopUp, defaults->integerForKey(TBWDefaultSeparatorKey));
    // This is only the starting choice: the first loadCSVPreview replaces it with the line end
    // found in the file, if one is found.
    PresetPopUps::selectItemWithTag(m_lineEndingPopUp, defaults->integerForKey(TBWDefaultLineEndingKey));
    m_firstRowIsHeaderButton->setChecked(defaults->boolForKey(TBWDefaultFirstRowIsHeaderKey));
    m_trimSpacesButton->setChecked(defaults->boolForKey(TBWDefaultTrimSpacesKey));
    m_forceQuotesButton->setChecked(defaults->boolForKey(TBWDefaultForceQuotesKey));

    // NotFound keeps the separator from the defaults.
    const BRTCSVSeparatorType detected = BRTCSVParser::autodetectSeparatorForCSVData(m_source.head());
    if (detected != NotFound)
        PresetPopUps::selectItemWithTag(m_separatorPopUp, detected);

    // This comes last because the backslash guess needs the chosen encoding and separator. The
    // per-file stored value is handed in as the answer for when the sample does not decide.
    m_backslashEscapesButton->setChecked(BRTCSVDialectGuess::backslashEscapesInSample(
        m_source.head(), m_encodingPopUp->selectedEncoding(), PresetPopUps::selectedTag(m_separatorPopUp),
        m_source.isTruncated(), storedBackslashEscapes()));
}

bool OpenAssistantWindow::storedBackslashEscapes() const
{
    CSVRestorableDBManager *store = CSVRestorableDBManager::sharedRestorableDBManager();
    // With no store there is no record, so the answer is true.
    if (!store)
        return true;
    // The URL is built from the absolute path, so a relative path still finds the record kept for
    // that file.
    const QUrl url = QUrl::fromLocalFile(QFileInfo(m_source.path()).absoluteFilePath());
    const CSVImportExportPreset stored = CSVRestorableRecord::exportPresetFromRecord(store->dataForURL(url));
    // A record holding only initial values, for example for a file never stored, counts as true;
    // otherwise the stored switch decides.
    return stored.onlyInitilized() || stored.backslashEscapes();
}

void OpenAssistantWindow::loadCSVPreview()
{
    // Only the encoding, separator and three switches shape the preview; the line ending and force
    // quotes are not passed.
    CSVPreviewOptions options;
    options.encoding = m_encodingPopUp->selectedEncoding();
    options.separatorType = PresetPopUps::selectedTag(m_separatorPopUp);
    options.trimSpaces = m_trimSpacesButton->isChecked();
    options.backslashEscapes = m_backslashEscapesButton->isChecked();
    options.firstRowIsHeader = m_firstRowIsHeaderButton->isChecked();
    CSVPreview preview = CSVPreviewReader::readPreview(m_source, options);

    // Kept on every read, NotFound included, so preset() can answer it while the user has not
    // picked a line ending.
    m_detectedLineEnd = preview.detectedLineEnd;
    // The pop-up shows the file's own line ending until the user picks one.
    if (!m_lineEndingChosen && m_detectedLineEnd != NotFound) {
        // The rollback sets the flag back to false when the block ends, so only this one selection
        // escapes the line-ending handler.
        const QScopedValueRollback showing(m_showingDetectedLineEnd, true);
        PresetPopUps::selectItemWithTag(m_lineEndingPopUp, m_detectedLineEnd);
    }
    m_warning->setVisible(preview.encodingErrorOccured);
    // The preview is moved into the model and not used here afterwards.
    m_previewModel->setPreview(std::move(preview));
    // Runs after the model has the new preview, so columnCount counts the new columns.
    buildTableViewColumns();
}

void OpenAssistantWindow::buildTableViewColumns()
{
    QHeaderView *header = m_tableView->horizontalHeader();
    // Columns the user resized get the standard width back; a separator change can change the
    // column count.
    for (int column = 0; column < m_previewModel->columnCount(); ++column)
        header->resizeSection(column, ColumnWidth);
    m_tableView->scrollToTop();
}

bool OpenAssistantWindow::isWarningShown() const
{
    return !m_warning->isHidden();
}

void OpenAssistantWindow::closeOpenAssistantWindow(QObject *sender)
{
    // Tag::tag(sender) gives 1 for OK and 0 for Cancel, as set in buildControls.
    SheetPresenter::endSheet(this, Tag::tag(sender));
}

CSVImportExportPreset OpenAssistantWindow::preset() const
{
    CSVImportExportPreset preset;
    preset.setStringEncoding(m_encodingPopUp->selectedEncoding());
    preset.setSeparatorType(PresetPopUps::selectedTag(m_separatorPopUp));
    // For a file whose preview found CRLF and whose pop-up the user never touched, the preset gets
    // CRLF from m_detectedLineEnd. Once the user picks an ending, the pop-up's tag wins.
    preset.setLineEndingType(m_lineEndingChosen ? PresetPopUps::selectedTag(m_lineEndingPopUp) : m_detectedLineEnd);
    preset.setFirstRowIsHeader(m_firstRowIsHeaderButton->isChecked());
    preset.setTrimSpaces(m_trimSpacesButton->isChecked());
    preset.setForceQuotes(m_forceQuotesButton->isChecked());
    preset.setBackslashEscapes(m_backslashEscapesButton->isChecked());
    return preset;
}

void OpenAssistantWindow::storeChoicesAsDefaults() const
{
    UserDefaults *defaults = UserDefaults::standardUserDefaults();
    // The encoding is stored as an unsigned integer, unlike the two tags below.
    defaults->setUnsignedIntegerForKey(m_encodingPopUp->selectedEncoding(), TBWDefaultEcodingKey);
    defaults->setIntegerForKey(PresetPopUps::selectedTag(m_separatorPopUp), TBWDefaultSeparatorKey);
    // The pop-up shows the detected ending unless the user picked one, so a detected ending
    // becomes the stored default.
    defaults->setIntegerForKey(PresetPopUps::selectedTag(m_lineEndingPopUp), TBWDefaultLineEndingKey);
    defaults->setBoolForKey(m_firstRowIsHeaderButton->isChecked(), TBWDefaultFirstRowIsHeaderKey);
    defaults->setBoolForKey(m_trimSpacesButton->isChecked(), TBWDefaultTrimSpacesKey);
    // The backslash switch is not stored; proposeSettings takes it from the file and the per-file
    // store instead.
    defaults->setBoolForKey(m_forceQuotesButton->isChecked(), TBWDefaultForceQuotesKey);
}
