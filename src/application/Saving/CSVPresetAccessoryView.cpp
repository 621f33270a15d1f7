/*
 * Builds the option controls shown in the Save or Export panel and moves settings between them and
 * a CSVImportExportPreset. The constructor puts three labelled pop-ups in a left column and the
 * check boxes in a right one, inside a titled group box. Only the Export kind gets the
 * selected-rows box. Every control's user change goes through one lambda that emits changed().
 * showPreset() and setSelectedRowsAvailable() raise m_showingPreset around their own updates, so
 * those updates emit nothing, and copyToPreset() reads the controls back.
 */
#include "tabwright/application/Saving/CSVPresetAccessoryView.h"

#include "tabwright/FoundationExtensions/Encodings/BRTEncodingManager.h"
#include "tabwright/BRTAppKit/BRTEncodingPopUpButton/BRTEncodingPopUpButton.h"
#include "tabwright/application/Presets/CSVImportExportPreset.h"
#include "tabwright/application/Presets/PresetPopUps.h"
#include "tabwright/platform/StringsTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <utility>

using namespace tabwright;

namespace {

QString text(const char *key)
{
    return localizedString(QString::fromLatin1(key));
}

} // namespace

CSVPresetAccessoryView::CSVPresetAccessoryView(Kind kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_encodingPopup(new BRTEncodingPopUpButton(this))
    , m_separatorPopup(new QComboBox(this))
    , m_lineEndingPopup(new QComboBox(this))
    , m_firstRowIsHeaderButton(new QCheckBox(text("SaveAccessorFirstRowIsHeader"), this))
    , m_forceQuotesButton(new QCheckBox(text("SaveAccessorForceQuotes"), this))
{
    setObjectName(kind == Kind::Save ? QStringLiteral("saveAccessorView") : QStringLiteral("exportAccessorView"));
    // Filled before any showPreset(), which picks among these items by their tags.
    PresetPopUps::fillSeparatorPopUp(m_separatorPopup);
    PresetPopUps::fillLineEndingPopUp(m_lineEndingPopup);
    // Together with FieldsStayAtSizeHint below, the encoding pop-up takes the width of its longest
    // entry instead of stretching with the form.
    m_encodingPopup->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    auto *popUps = new QFormLayout;
    popUps->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    popUps->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    popUps->addRow(text("SaveAccessorEncoding"), m_encodingPopup);
    popUps->addRow(text("SaveAccessorSeparator"), m_separatorPopup);
    popUps->addRow(text("SaveAccessorLineEnding"), m_lineEndingPopup);

    auto *switches = new QVBoxLayout;
    switches->addWidget(m_firstRowIsHeaderButton);
    switches->addWidget(m_forceQuotesButton);
    if (kind == Kind::Export) {
        // Created only for Export; in the Save kind it stays null, and every later use checks for
        // that.
        m_onlySelectedRowsButton = new QCheckBox(text("SaveAccessorOnlySelectedRows"), this);
        switches->addWidget(m_onlySelectedRowsButton);
    }
    switches->addStretch();

    auto *columns = new QHBoxLayout;
    columns->addLayout(popUps);
    columns->addSpacing(24);
    columns->addLayout(switches);
    // The trailing stretch keeps both columns at the left edge when the panel is wider than they
    // are.
    columns->addStretch();

    auto *box = new QGroupBox(text(kind == Kind::Save ? "SaveAccessorTitle" : "ExportAccessorTitle"), this);
    box->setLayout(columns);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->addWidget(box);

    // QCheckBox::toggled also fires on setChecked() from code, so without this flag showing a
    // preset would report a user change.
    const auto notify = [this] {
        if (!m_showingPreset)
            emit changed();
    };
    connect(m_encodingPopup, &BRTEncodingPopUpButton::encodingActivated, this, notify);
    // activated, unlike currentIndexChanged, fires only on a choice made by the user.
    for (QComboBox *popUp : {m_separatorPopup, m_lineEndingPopup})
        connect(popUp, &QComboBox::activated, this, notify);
    // In the Save kind this list holds a null third entry, which the check skips; the loop's `box`
    // is not the group box above.
    for (QCheckBox *box : {m_firstRowIsHeaderButton, m_forceQuotesButton, m_onlySelectedRowsButton}) {
        if (box)
            connect(box, &QCheckBox::toggled, this, notify);
    }
}

void CSVPresetAccessoryView::showPreset(const CSVImportExportPreset &preset)
{
    // Raised before any control is set and lowered only after the last one, so none of the toggles
    // below emits changed().
    m_showingPreset = true;
    BRTEncodingManager::sharedInstance()->setupPopUpSelectedEncodingWithDefaultEntry(m_encodingPopup,
                                                                                    preset.stringEncoding(), false);
    // Selects the item whose tag equals the preset's value.
    PresetPopUps::selectItemWithTag(m_separatorPopup, preset.separatorType());
    PresetPopUps::selectItemWithTag(m_lineEndingPopup, preset.lineEndingType());
    m_firstRowIsHeaderButton->setChecked(preset.firstRowIsHeader());
    m_forceQuotesButton->setChecked(preset.forceQuotes());
    if (m_onlySelectedRowsButton)
        m_onlySelectedRowsButton->setChecked(preset.exportSelectedRowsOnly());
    m_showingPreset = false;
}

void CSVPresetAccessoryView::setSelectedRowsAvailable(bool available, bool on)
{
    if (!m_onlySelectedRowsButton)
        return;
    m_showingPreset = true;
    // For example, available false and on true leave the box disabled and unchecked; available
    // true and on false leave it enabled but unchecked.
    m_onlySelectedRowsButton->setEnabled(available);
    m_onlySelectedRowsButton->setChecked(available && on);
    m_showingPreset = false;
}

void CSVPresetAccessoryView::copyToPreset(CSVImportExportPreset &preset) const
{
    preset.setStringEncoding(m_encodingPopup->selectedEncoding());
    preset.setSeparatorType(PresetPopUps::selectedTag(m_separatorPopup, preset.separatorType()));
    preset.setLineEndingType(PresetPopUps::selectedTag(m_lineEndingPopup, preset.lineEndingType()));
    preset.setFirstRowIsHeader(m_firstRowIsHeaderButton->isChecked());
    preset.setForceQuotes(m_forceQuotesButton->isChecked());
    // In the Save kind the preset's selected-rows value is left as it was.
    if (m_onlySelectedRowsButton)
        preset.setExportSelectedRowsOnly(m_onlySelectedRowsButton->isChecked());
}
