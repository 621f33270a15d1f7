// Writing a document: the rows (or only the selected ones) with the fields of
// the shown columns in their visible order, optionally after a line of
// column titles. Lines are handed to the writer one at a time through a
// light view, so saving a million rows builds no copy of the table. A
// field beyond a short row's end is written empty.
#include "tabwright/application/Document/CSVDocument.h"

#include "tabwright/FoundationExtensions/CSV/BRTCSVExport.h"
#include "tabwright/application/Document/CSVDocumentDisplay.h"
#include "tabwright/application/Saving/CSVUnwritableCells.h"
#include "tabwright/platform/StringEncodings.h"
#include "tabwright/platform/StringsTable.h"

#include <QScopeGuard>

#include <iterator>
#include <optional>
#include <utility>
#include <vector>

using namespace tabwright;

namespace {

// Walks positions 0 ..< n of an owner that answers valueAt(position).
template <class Owner, class Value>
class PositionIterator
{
public:
    using value_type = Value;
    using difference_type = std::ptrdiff_t;

    PositionIterator() = default;
    PositionIterator(const Owner *owner, qsizetype position) : m_owner(owner), m_position(position) {}
    Value operator*() const { return m_owner->valueAt(m_position); }
    PositionIterator &operator++()
    {
        ++m_position;
        return *this;
    }
    PositionIterator operator++(int)
    {
        PositionIterator old = *this;
        ++m_position;
        return old;
    }
    bool operator==(const PositionIterator &other) const { return m_position == other.m_position; }

private:
    const Owner *m_owner = nullptr;
    qsizetype m_position = 0;
};

// One output line: the fields of `row` at `columns`, or the `titles`.
class OutputLine
{
public:
    using iterator = PositionIterator<OutputLine, QStringView>;

    OutputLine() = default;
    OutputLine(const CSVRow *row, const std::vector<qint64> *columns, const QStringList *titles)
        : m_row(row), m_columns(columns), m_titles(titles) {}

    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, qsizetype(m_columns->size())); }

    QStringView valueAt(qsizetype position) const
    {
        if (m_titles)
            return m_titles->at(position);
        const qint64 column = (*m_columns)[position];
        return column < m_row->size() ? m_row->at(column) : QStringView(u"");
    }

private:
    const CSVRow *m_row = nullptr;
    const std::vector<qint64> *m_columns = nullptr;
    const QStringList *m_titles = nullptr;
};

// The lines of a write: the titles first when given, then every row.
class OutputLines
{
public:
    using iterator = PositionIterator<OutputLines, OutputLine>;

    OutputLines(const CSVRowArray &rows, std::vector<qint64> columns, std::optional<QStringList> titles)
        : m_rows(rows), m_columns(std::move(columns)), m_titles(std::move(titles)) {}

    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, size()); }
    // By index too: the writer formats pieces of a large UTF-8 write on every core.
    qsizetype size() const { return m_rows.size() + (m_titles ? 1 : 0); }
    OutputLine operator[](qsizetype position) const { return valueAt(position); }

    OutputLine valueAt(qsizetype position) const
    {
        if (m_titles) {
            if (position == 0)
                return OutputLine(nullptr, &m_columns, &*m_titles);
            --position;
        }
        return OutputLine(m_rows.at(position).data(), &m_columns, nullptr);
    }

private:
    const CSVRowArray &m_rows;
    std::vector<qint64> m_columns;
    std::optional<QStringList> m_titles;
};

// The writer's failure told in the user's terms: the row as the user counts
// it (`rowNumbers`: the 1-based shown number of each written selected row;
// empty when all rows were written, in storage order) or the column
// titles, the character and the encoding. Every message ends by saying that
// the file on disk was not changed, which the caller guarantees.
Error describeWriteFailure(const Error &writerError, const std::vector<qint64> &rowNumbers, bool wroteTitles)
{
    const auto text = [](const char *key) { return localizedString(QString::fromLatin1(key)); };
    const QVariantMap info = writerError.userInfo();
    const StringEncoding encoding = info.value(QString::fromLatin1(BRTCSVExportEncodingKey)).value<StringEncoding>();
    QString encodingName = StringEncodings::displayName(encoding);
    if (encodingName.isEmpty())
        encodingName = QString::number(encoding);
    QString description;
    switch (writerError.code()) {
    case BRTCSVExportUnencodableRowError: {
        const QString character = info.value(QString::fromLatin1(BRTCSVExportCharacterKey)).toString();
        qint64 line = info.value(QString::fromLatin1(BRTCSVExportRowIndexKey), -1).toLongLong();
        if (wroteTitles && line == 0) {
            description = text("SaveUnencodableTitlesMessage").arg(character, encodingName);
            break;
        }
        line -= wroteTitles ? 1 : 0;
        const qint64 row = line >= 0 && line < qint64(rowNumbers.size()) ? rowNumbers[size_t(line)] : line + 1;
        description = text("SaveUnencodableRowMessage").arg(QString::number(row), character, encodingName);
        break;
    }
    case BRTCSVExportUnsupportedEncodingError:
        description = text("SaveNoConverterMessage").arg(encodingName);
        break;
    default: {
        // The writer's reason may end without a stop; a sentence follows it.
        QString reason = writerError.localizedDescription();
        if (!reason.isEmpty() && !reason.endsWith(u'.'))
            reason += u'.';
        description = text("SaveWriteErrorMessage").arg(reason);
        break;
    }
    }
    Error error(writerError.domain(), writerError.code(), description);
    for (auto entry = info.cbegin(); entry != info.cend(); ++entry)
        error.setUserInfoValue(entry.key(), entry.value());
    return error;
}

} // namespace

CSVImportExportPreset CSVDocument::presetOfWrite() const
{
    CSVImportExportPreset preset = m_presetOfWrite ? *m_presetOfWrite : *m_exportPreset;
    // A preset restored from the store or the window's saved state may carry
    // the switch; a save that followed it would replace the file with the
    // selected rows.
    if (!m_writeIsExport)
        preset.setExportSelectedRowsOnly(false);
    return preset;
}

bool CSVDocument::writeToFile(QIODevice &device, const QString &, Error *error)
{
    return writeToDeviceWithExportPreset(device, presetOfWrite(), error);
}

bool CSVDocument::writeToURLOfTypeErrorWithExportPreset(const QString &path, const QString &type, Error *error,
                                                        const CSVImportExportPreset &preset)
{
    const CSVImportExportPreset *previous = std::exchange(m_presetOfWrite, &preset);
    const bool wasExport = std::exchange(m_writeIsExport, true);
    const auto restore = qScopeGuard([this, previous, wasExport] {
        m_presetOfWrite = previous;
        m_writeIsExport = wasExport;
    });
    return saveACopy(path, type, error);
}

// Hands `use` the lines a write with `preset` writes, the number the user
// knows each written row by (empty when all rows are written, in storage
// order) and whether the titles come first.
template<typename Use>
void CSVDocument::useLinesOfWrite(const CSVImportExportPreset &preset, Use &&use)
{
    CSVRowArray selected;
    std::vector<qint64> rowNumbers;
    if (preset.exportSelectedRowsOnly() && m_display) {
        const CSVRowArray &shown = displayRowArrays();
        for (qint64 index : m_display->selectedRowIndexes()) {
            if (index < shown.size()) {
                selected.append(shown.at(index));
                rowNumbers.push_back(index + 1);
            }
        }
    }
    const bool onlySelected = !selected.isEmpty();
    const CSVRowArray &rows = onlySelected ? selected : m_rowArrays;

    const QList<qint64> shown = storageIndexesOfColumns(m_tableColumns);
    std::vector<qint64> columns(shown.begin(), shown.end());
    QStringList titles;
    for (const CSVTableColumnPointer &column : std::as_const(m_tableColumns)) {
        if (column->storageIndex() != NotFound)
            titles.append(column->title());
    }
    const bool withTitles = preset.firstRowIsHeader();
    const OutputLines lines(rows, std::move(columns), withTitles ? std::optional<QStringList>(titles) : std::nullopt);
    use(lines, rowNumbers, withTitles);
}

bool CSVDocument::writeToDeviceWithExportPreset(QIODevice &device, const CSVImportExportPreset &preset, Error *error)
{
    bool written = false;
    useLinesOfWrite(preset, [&](const OutputLines &lines, const std::vector<qint64> &rowNumbers, bool withTitles) {
        // The encoding the file was read in keeps the file's byte order and
        // its mark, or its absence; another encoding is written as it comes.
        StringEncoding encoding = preset.stringEncoding();
        QByteArray mark;
        if (m_fileTextForm && m_fileTextForm->asked == encoding) {
            encoding = m_fileTextForm->form.stated;
            mark = m_fileTextForm->form.mark;
        }
        // A file with nothing to write gets no mark either, as the encoder
        // writes none for no text.
        if (!mark.isEmpty() && lines.size() > 0 && device.write(mark) != mark.size()) {
            reportError(error, describeWriteFailure(Error(QString::fromLatin1(BRTCSVExportErrorDomain),
                                                          BRTCSVExportWriteError, device.errorString()),
                                                    rowNumbers, withTitles));
            return;
        }
        BRTCSVExport writer(&device);
        writer.setEncoding(encoding);
        writer.setSeparatorType(preset.separatorType());
        writer.setLineEndType(preset.lineEndingType());
        writer.setForceQuotes(preset.forceQuotes());
        writer.setBackslashEscapes(preset.backslashEscapes());
        Error writerError;
        written = writer.writeRows(lines, &writerError);
        if (!written)
            reportError(error, describeWriteFailure(writerError, rowNumbers, withTitles));
    });
    return written;
}

bool CSVDocument::canWriteContents(Error *error)
{
    const CSVImportExportPreset preset = presetOfWrite();
    if (!preset.backslashEscapes())
        return true;
    BRTCSVExport rule;
    rule.setSeparatorType(preset.separatorType());
    rule.setForceQuotes(preset.forceQuotes());
    CSVUnwritableCells found;
    useLinesOfWrite(preset, [&](const OutputLines &lines, const std::vector<qint64> &rowNumbers, bool withTitles) {
        for (qsizetype line = 0; line < lines.size(); ++line) {
            qsizetype column = 0;
            for (const QStringView field : lines[line]) {
                ++column;
                if (rule.canWriteField(field, column == 1))
                    continue;
                if (found.count++ == 0) {
                    const qsizetype rowLine = line - (withTitles ? 1 : 0);
                    found.row = rowLine < 0                             ? 0
                                : rowLine < qsizetype(rowNumbers.size()) ? rowNumbers[size_t(rowLine)]
                                                                        : rowLine + 1;
                    found.column = column;
                }
            }
        }
    });
    if (found.count == 0)
        return true;
    reportError(error, found.refusal());
    return false;
}
