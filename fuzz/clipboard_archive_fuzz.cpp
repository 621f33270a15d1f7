// libFuzzer target for the clipboard archive reader, which takes data any
// program may put on the clipboard. The bytes are read as a rows archive, as
// a columns archive and as text; every row made must have the fields the
// reader promised (a columns archive: one per column).
#include "CSVPasteboardReader.h"

#include "CSVRow.h"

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

CSVPasteboardReader::RowFactory pieceFactory(qsizetype)
{
    return makeRow;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    CSVPasteboardReader::rowsFromRowsArchive(bytes, pieceFactory);
    if (auto archive = CSVPasteboardReader::ColumnsArchive::fromData(bytes)) {
        if (archive->columns().isEmpty() || archive->columns().size() > CSVPasteboardFormat::MaximumColumnCount)
            fail("column count out of bounds");
        const std::optional<CSVRowArray> rows = archive->rows(pieceFactory);
        if (!rows || rows->size() != archive->rowCount())
            fail("a checked archive gave other rows");
        for (const CSVRowPointer &row : *rows) {
            if (row->size() != archive->columns().size())
                fail("a row without one field per column");
        }
    }
    CSVPasteboardReader::rowsFromText(bytes, makeRow);
    return 0;
}
