// libFuzzer target for the clipboard archive reader, which takes data any
// program may put on the clipboard. The bytes are read as a rows archive, as
// a columns archive and as text; every row made must have the fields the
// reader promised (a columns archive: one per column) and stand at the place
// of the source row it was made of.
#include "tabwright/application/Commands/Pasteboard/CSVPasteboardReader.h"

#include "tabwright/application/Document/CSVRow.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

CSVRowPointer makeRow(qsizetype, std::span<const QStringView> fields)
{
    QStringList copies;
    for (QStringView field : fields)
        copies.append(field.toString());
    return CSVRow::rowWithFields(copies);
}

// Archives are decoded in pieces on several threads: each row made carries
// the index it was made for as a last field, which must be its place.
CSVPasteboardReader::RowFactory pieceFactory(qsizetype)
{
    return [](qsizetype index, std::span<const QStringView> fields) {
        CSVRowPointer row = makeRow(index, fields);
        row->appendField(QString::number(index));
        return row;
    };
}

void checkPlaces(const CSVRowArray &rows)
{
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i)->size() == 0 || rows.at(i)->at(rows.at(i)->size() - 1) != QString::number(i))
            fail("a row out of its place");
        rows.at(i)->truncate(rows.at(i)->size() - 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const std::optional<CSVRowArray> rows = CSVPasteboardReader::rowsFromRowsArchive(bytes, pieceFactory))
        checkPlaces(*rows);
    if (auto archive = CSVPasteboardReader::ColumnsArchive::fromData(bytes)) {
        if (archive->columns().isEmpty() || archive->columns().size() > CSVPasteboardFormat::MaximumColumnCount)
            fail("column count out of bounds");
        const std::optional<CSVRowArray> rows = archive->rows(pieceFactory);
        if (!rows || rows->size() != archive->rowCount())
            fail("a checked archive gave other rows");
        checkPlaces(*rows);
        for (const CSVRowPointer &row : *rows) {
            if (row->size() != archive->columns().size())
                fail("a row without one field per column");
        }
    }
    if (const std::optional<CSVRowArray> rows = CSVPasteboardReader::rowsFromText(bytes, pieceFactory))
        checkPlaces(*rows);
    return 0;
}
