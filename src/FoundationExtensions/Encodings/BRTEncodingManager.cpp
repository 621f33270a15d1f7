/*
 * Keeps the process-wide encoding state: the sorted list of every convertible encoding (built
 * once), the user's enabled list (read lazily from the defaults into m_encodings and edited
 * there), and the select-encodings panel built on first show. Panel signals reach the action
 * slots, which change the cached list through encodings() and then call
 * noteEncodingListChangeUpdateListPostNotification() to store it, re-tick the panel and post the
 * change notification as needed. Pop-ups are refilled from the same cached list, with each item's
 * encoding as its tag. The file guess and the MIME name mapping go through EncodingGuess and ICU
 * and touch no shared state.
 */
#include "tabwright/FoundationExtensions/Encodings/BRTEncodingManager.h"

#include "tabwright/FoundationExtensions/Encodings/BRTSelectEncodingsPanel.h"
#include "tabwright/FoundationExtensions/Encodings/EncodingGuess.h"
#include "tabwright/platform/NotificationCenter.h"
#include "tabwright/platform/StringEncodings.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/UserDefaults.h"

#include <QComboBox>
#include <QDebug>
#include <QFile>
#include <QStandardItemModel>
#include <QStringConverter>
#include <QWidget>
#include <QWindow>

#include <unicode/ucnv.h>

#include <algorithm>

namespace {

using namespace StringEncodings;

// The script group ICU's table gives a Core Foundation value; unknown values
// get the largest group, so they sort after every known one.
quint32 macGroupOfCoreFoundationValue(quint32 value)
{
    // A linear scan in table order; when several entries share a value, the first one's group
    // wins.
    for (const Info &entry : all()) {
        if (entry.coreFoundationValue == value)
            return entry.macGroup;
    }
    return 0xFFFFFFFFu;
}

QString localizedText(const QString &key)
{
    return StringsTable::localizedString(QLatin1String(BRTEncodingManager::StringsTableName), key);
}

// Items are built whole before they enter the model, so a pop-up that
// reacts to its selection changing never sees an item without its tag.
void appendItem(QComboBox *popUp, const QString &title, StringEncoding tag, bool customize = false)
{
    auto *model = qobject_cast<QStandardItemModel *>(popUp->model());
    if (!model) {
        popUp->addItem(title, QVariant::fromValue<quint64>(tag));
        if (customize)
            popUp->setItemData(popUp->count() - 1, true, BRTEncodingManager::CustomizeItemRole);
        return;
    }
    auto *item = new QStandardItem(title);
    item->setData(QVariant::fromValue<quint64>(tag), Qt::UserRole);
    if (customize)
        item->setData(true, BRTEncodingManager::CustomizeItemRole);
    model->appendRow(item);
}

QVariantList toVariantList(const QList<StringEncoding> &encodings)
{
    QVariantList values;
    values.reserve(encodings.size());
    for (StringEncoding encoding : encodings)
        values.append(QVariant::fromValue<quint64>(encoding));
    return values;
}

QList<StringEncoding> fromVariantList(const QVariantList &values)
{
    QList<StringEncoding> encodings;
    encodings.reserve(values.size());
    for (const QVariant &value : values) {
        bool ok = false;
        const qulonglong encoding = value.toULongLong(&ok);
        if (ok)
            encodings.append(encoding);
    }
    return encodings;
}

// Only numbers of the table have a name (and a converter).
bool hasName(StringEncoding encoding)
{
    return !displayName(encoding).isEmpty();
}

} // namespace

// Distinct values never compare equal, so the order is total. Example: if first is in the group
// named Unicode and second is not, the result is -1 before either group number is compared. Two
// values in the same group fall back to comparing the values themselves.
int BRTEncodingCompare(quint32 first, quint32 second)
{
    if (first == second)
        return 0;
    constexpr quint32 Unicode = 0x100;
    const quint32 firstGroup = macGroupOfCoreFoundationValue(first);
    const quint32 secondGroup = macGroupOfCoreFoundationValue(second);
    const bool firstIsUnicode = firstGroup == Unicode;
    if (firstIsUnicode != (secondGroup == Unicode))
        return firstIsUnicode ? -1 : 1;
    if (firstGroup != secondGroup)
        return firstGroup < secondGroup ? -1 : 1;
    return first < second ? -1 : 1;
}

BRTEncodingManager::BRTEncodingManager() = default;

BRTEncodingManager::~BRTEncodingManager() = default;

BRTEncodingManager *BRTEncodingManager::sharedInstance()
{
    // A function-local static is created once, on the first call, and is never deleted, so the
    // pointer stays valid for the whole process.
    static BRTEncodingManager *const instance = new BRTEncodingManager;
    return instance;
}

const QList<StringEncoding> &BRTEncodingManager::allAvailableStringEncodings()
{
    // Runs once. Entries with encoding 0 or without a display name are dropped. stable_sort keeps
    // table order among entries that share a Core Foundation value, because those compare as
    // neither less nor greater.
    static const QList<StringEncoding> available = [] {
        std::vector<const Info *> entries;
        for (const Info &entry : all()) {
            if (entry.encoding != 0 && hasName(entry.encoding))
                entries.push_back(&entry);
        }
        std::stable_sort(entries.begin(), entries.end(), [](const Info *a, const Info *b) {
            return BRTEncodingCompare(a->coreFoundationValue, b->coreFoundationValue) < 0;
        });
        QList<StringEncoding> encodings;
        for (const Info *entry : entries)
            encodings.append(entry->encoding);
        return encodings;
    }();
    return available;
}

QList<StringEncoding> BRTEncodingManager::defaultEncodings()
{
    // The classic list also names Mac Japanese (1), Mac Traditional Chinese
    // (2), Mac Korean (3) and Mac Simplified Chinese (0x19); they have no
    // converter in this build and drop out like any encoding without one.
    static constexpr quint32 classicList[] = {0x100, 0x08000100, 0, 0x500, 1, 0xA01, 2, 3, 0x19, 0x632};
    QList<StringEncoding> encodings;
    // Each classic value is mapped to an encoding and kept only when it has a name; this loop does
    // not check for duplicates, only the system encoding below is checked.
    for (quint32 value : classicList) {
        const StringEncoding encoding = encodingForCoreFoundationValue(value);
        if (hasName(encoding))
            encodings.append(encoding);
    }
    // Qt reads and writes 8-bit system text as UTF-8 on every Unix.
    const char *systemName = QStringConverter::nameForEncoding(QStringConverter::System);
    // The system encoding is added only when ICU knows its name and it is not already in the list.
    const StringEncoding system = encodingForIcuName(QByteArray(systemName));
    if (system != NoEncoding && !encodings.contains(system))
        encodings.append(system);
    return encodings;
}

QList<StringEncoding> &BRTEncodingManager::encodings()
{
    // Loads only on the first call, or after a reset. Only a stored list counts; any other stored
    // type, or no value at all, gives the default list, which is not written back. Elements that
    // are not numbers are dropped by fromVariantList().
    if (!m_encodings) {
        const QVariant stored = UserDefaults::standardUserDefaults()->objectForKey(QLatin1String(EncodingsDefaultsKey));
        m_encodings = stored.typeId() == QMetaType::QVariantList ? fromVariantList(stored.toList())
                                                                 : defaultEncodings();
    }
    return *m_encodings;
}

QList<StringEncoding> BRTEncodingManager::enabledEncodings()
{
    // Returns a copy, so callers cannot change the cache; the panel actions change it through
    // encodings() instead.
    return encodings();
}

StringEncoding BRTEncodingManager::encodingOfItem(const QComboBox *popUp, int index)
{
    // A null pop-up or an index out of range gives an invalid QVariant; its conversion fails and
    // the result is NoEncoding, the same as for the separator and the customise item.
    const QVariant tag = popUp && index >= 0 && index < popUp->count() ? popUp->itemData(index) : QVariant();
    bool ok = false;
    const qulonglong encoding = tag.toULongLong(&ok);
    return ok ? encoding : NoEncoding;
}

void BRTEncodingManager::setupPopUpSelectedEncodingWithDefaultEntry(QComboBox *popUp, StringEncoding selectedEncoding,
                                                                    bool withDefaultEntry)
{
    // Works on a copy, so appending the selected encoding for this pop-up leaves the enabled list
    // unchanged.
    QList<StringEncoding> list = encodings();
    popUp->clear();

    // With a default entry, an encoding that is not enabled is not added. No item then matches it,
    // and the selection falls to item 0, "Automatic".
    if (withDefaultEntry)
        appendItem(popUp, localizedText(QStringLiteral("Automatic")), NoEncoding);
    else if (selectedEncoding != NoEncoding && !list.contains(selectedEncoding))
        list.append(selectedEncoding);

    int selectedPosition = -1;
    for (StringEncoding encoding : std::as_const(list)) {
        // A number without a converter (a stored list from elsewhere) would
        // make an untitled item that cannot read anything.
        if (!hasName(encoding))
            continue;
        // Only the first matching item is remembered, in case the stored list holds the encoding
        // twice.
        if (encoding == selectedEncoding && selectedPosition < 0)
            selectedPosition = popUp->count();
        appendItem(popUp, displayName(encoding), encoding);
    }
    const int choiceCount = popUp->count();

    if (choiceCount > 0) {
        // Example: with three encodings the items are 0 to 2, the separator is at 3 and the
        // customise item at 4. The separator gets a NoEncoding tag so encodingOfItem() reads it as
        // carrying no encoding.
        popUp->insertSeparator(choiceCount);
        popUp->setItemData(choiceCount, QVariant::fromValue<quint64>(NoEncoding), Qt::UserRole);
    }
    appendItem(popUp, localizedText(QStringLiteral("Customize Encodings List\\U2026")), NoEncoding, true);

    // With nothing to choose, the customise item stays the current one: the
    // combo box made it current when it was inserted.
    if (choiceCount > 0)
        popUp->setCurrentIndex(selectedPosition >= 0 ? selectedPosition : 0);
    popUp->setProperty("hasDefaultEntry", withDefaultEntry);
}

void BRTEncodingManager::noteEncodingListChangeUpdateListPostNotification(bool noteEncodingListChange,
                                                                          bool updateList, bool postNotification)
{
    // The three steps are independent and run in this order: store, then update the panel, then
    // notify. A receiver of the notification therefore finds the new list both in memory and in
    // the defaults.
    if (noteEncodingListChange)
        UserDefaults::standardUserDefaults()->setObjectForKey(toVariantList(encodings()),
                                                              QLatin1String(EncodingsDefaultsKey));
    if (updateList && m_panel)
        m_panel->setCheckedEncodings(encodings());
    if (postNotification)
        NotificationCenter::defaultCenter()->postNotificationName(QLatin1String(EncodingsListChangedNotification));
}

void BRTEncodingManager::loadPanel()
{
    // The panel has no parent. It is never deleted, because the manager that holds it is never
    // deleted.
    m_panel = new BRTSelectEncodingsPanel;
    connect(m_panel, &BRTSelectEncodingsPanel::checkedEncodingsChanged, this, &BRTEncodingManager::encodingListChanged);
    connect(m_panel, &BRTSelectEncodingsPanel::clearAllRequested, this, &BRTEncodingManager::clearAll);
    connect(m_panel, &BRTSelectEncodingsPanel::selectAllRequested, this, &BRTEncodingManager::selectAll);
    connect(m_panel, &BRTSelectEncodingsPanel::revertToDefaultRequested, this, &BRTEncodingManager::revertToDefault);
}

void BRTEncodingManager::showPanel(QWidget *sender)
{
    if (!m_panel)
        loadPanel();
    setupEncodingsList();
    // Not modal: the panel blocks no window. It belongs to the sender's
    // window and stays in front of it; a modal dialog that is running (the
    // open assistant) leaves input to the windows that belong to it, so the
    // panel works there too.
    if (QWidget *senderWindow = sender ? sender->window() : nullptr; senderWindow && senderWindow->windowHandle()) {
        // winId() forces the native window to exist, so windowHandle() is not null when the
        // transient parent is set.
        m_panel->winId();
        m_panel->windowHandle()->setTransientParent(senderWindow->windowHandle());
    }
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
}

void BRTEncodingManager::setupEncodingsList()
{
    if (!m_panel)
        return;
    // The panel is refilled only when the available list differs, because setEncodings() clears
    // every tick. The call after this re-ticks the panel from the enabled list.
    if (m_panel->encodings() != allAvailableStringEncodings())
        m_panel->setEncodings(allAvailableStringEncodings());
    noteEncodingListChangeUpdateListPostNotification(false, true, false);
}

void BRTEncodingManager::encodingListChanged()
{
    if (!m_panel)
        return;
    // Assigns through the reference into the cache. The panel is not updated, since its ticks are
    // already the source of the new list.
    encodings() = m_panel->checkedEncodings();
    noteEncodingListChangeUpdateListPostNotification(true, false, true);
}

void BRTEncodingManager::clearAll()
{
    // The list changed in memory rather than in the panel, so the panel is re-ticked as well as
    // the list being stored and announced.
    encodings().clear();
    noteEncodingListChangeUpdateListPostNotification(true, true, true);
}

void BRTEncodingManager::selectAll()
{
    encodings() = allAvailableStringEncodings();
    noteEncodingListChangeUpdateListPostNotification(true, true, true);
}

void BRTEncodingManager::revertToDefault()
{
    // The order matters: the cache is reset and the key removed before encodings() runs, so it
    // rebuilds the default list. That list is then not stored, because the first flag is false.
    m_encodings.reset();
    UserDefaults::standardUserDefaults()->removeObjectForKey(QLatin1String(EncodingsDefaultsKey));
    encodings(); // the key is gone, so this builds the default list
    noteEncodingListChangeUpdateListPostNotification(false, true, true);
}

StringEncoding BRTEncodingManager::encodingForFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened counts as UTF8, the same answer as an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return UTF8;
    // One read: a pipe or special file may answer less, and that is enough.
    const QByteArray sample = file.read(EncodingGuess::SampleSize);
    if (sample.isEmpty())
        return UTF8;
    // The sample is cut only when it filled the whole sample size and more bytes remain. A file of
    // exactly that size is at its end and counts as whole.
    const bool sampleIsCut = sample.size() == EncodingGuess::SampleSize && !file.atEnd();
    return EncodingGuess::encodingOfSample(sample, sampleIsCut);
}

StringEncoding BRTEncodingManager::autoDetectedStringEncodingOfData(QByteArrayView data)
{
    const std::optional<QList<EncodingGuess::Candidate>> candidates = EncodingGuess::candidates(data);
    // An empty optional means the detection failed; it is logged and UTF8 is answered.
    if (!candidates) {
        qInfo("TECSniffer - sniff: Failed to sniff text encoding.");
        return UTF8;
    }
    QStringList names;
    for (const EncodingGuess::Candidate &candidate : *candidates) {
        names.append(StringEncodings::displayName(candidate.encoding));
        qInfo().noquote() << QStringLiteral("encoding: %1").arg(names.constLast());
    }
    qInfo().noquote() << QStringLiteral("result: (%1)").arg(names.join(QLatin1String(", ")));
    return UTF8;
}

StringEncoding BRTEncodingManager::stringEncodingForMIMEEncoding(const QString &charsetName)
{
    // An empty name gives 0 without a lookup. An unknown name gives NoEncoding from the lookup,
    // which is also turned into 0.
    if (charsetName.isEmpty())
        return 0;
    const StringEncoding encoding = encodingForIcuName(charsetName.toLower().toLatin1());
    return encoding == NoEncoding ? 0 : encoding;
}

QString BRTEncodingManager::MIMEEncodingForStringEncoding(StringEncoding encoding)
{
    const QByteArray converter = icuConverterName(encoding);
    if (converter.isEmpty())
        return {};
    // MIME is tried before IANA, and the first name found wins. A standard in which the converter
    // has no name gives a null pointer and moves on to the next one.
    for (const char *standard : {"MIME", "IANA"}) {
        UErrorCode status = U_ZERO_ERROR;
        const char *name = ucnv_getStandardName(converter.constData(), standard, &status);
        if (U_SUCCESS(status) && name)
            return QString::fromLatin1(name);
    }
    return {};
}
