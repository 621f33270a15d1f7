/*
 * Fills the separator and line-ending pop-ups with localized items whose data holds each choice's
 * numeric value, then selects and reads items by that value. Both fillers share fill(), which
 * replaces every item and leaves the first one selected.
 */
#include "tabwright/application/Presets/PresetPopUps.h"

#include "tabwright/FoundationExtensions/CSV/BRTCSVTypes.h"
#include "tabwright/platform/StringsTable.h"

#include <QComboBox>

#include <utility>

using namespace tabwright;

namespace {

void fill(QComboBox *popUp, std::initializer_list<std::pair<const char *, qint64>> items)
{
    // Signals are blocked while the items are cleared, added and the first one selected, so
    // listeners never see the intermediate index changes.
    const QSignalBlocker quiet(popUp);
    popUp->clear();
    for (const auto &[key, tag] : items)
        popUp->addItem(localizedString(QString::fromLatin1(key)), QVariant::fromValue(tag));
    popUp->setCurrentIndex(0);
}

} // namespace

void PresetPopUps::fillSeparatorPopUp(QComboBox *popUp)
{
    fill(popUp, {{"LSSeparatorComma", BRTCSVSeparatorComma},
                 {"LSSeparatorSemicolon", BRTCSVSeparatorSemicolon},
                 {"LSSeparatorTab", BRTCSVSeparatorTab}});
}

void PresetPopUps::fillLineEndingPopUp(QComboBox *popUp)
{
    fill(popUp, {{"LSLineEndingCRLF", BRTCSVLineEndCRLF},
                 {"LSLineEndingCR", BRTCSVLineEndCR},
                 {"LSLineEndingLF", BRTCSVLineEndLF}});
}

bool PresetPopUps::selectItemWithTag(QComboBox *popUp, qint64 tag)
{
    // The tag is wrapped as a qint64 QVariant, the same type fill() stores, so the lookup matches
    // stored items exactly.
    const int index = popUp->findData(QVariant::fromValue(tag));
    if (index < 0)
        return false;
    popUp->setCurrentIndex(index);
    return true;
}

qint64 PresetPopUps::selectedTag(const QComboBox *popUp, qint64 fallback)
{
    const QVariant tag = popUp->currentData();
    // An empty pop-up, or one with nothing selected, has invalid current data, so `fallback` is
    // returned.
    return tag.isValid() ? tag.toLongLong() : fallback;
}
