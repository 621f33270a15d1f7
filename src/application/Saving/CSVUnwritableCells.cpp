/*
 * Turns a CSVUnwritableCells into an Error and back, and builds the alert that offers plain
 * backslashes. refusal() packs count, row and column into the error's user info under fixed keys,
 * with this file's own domain and code. ofRefusal() accepts only that domain and code pair and
 * reads the keys back. whichCells() writes the sentence that both the error and the alert show.
 */
#include "tabwright/application/Saving/CSVUnwritableCells.h"

#include "tabwright/platform/DocumentAlerts.h"
#include "tabwright/platform/StringsTable.h"

namespace {

const QString kDomain = QStringLiteral("CSVUnwritableCells");
// The domain and code together identify a refusal; ofRefusal() tests both.
constexpr qint64 kCode = 1;
const QString kCountKey = QStringLiteral("count");
const QString kRowKey = QStringLiteral("row");
const QString kColumnKey = QStringLiteral("column");

QString text(const char *key)
{
    return localizedString(QString::fromLatin1(key));
}

// Where the first cell is and how many there are, in a sentence or two.
QString whichCells(const CSVUnwritableCells &cells)
{
    // Row 3, column 2, count 1 gives the cell message with 3 and 2 and no count sentence; count 4
    // appends the count sentence. Row 0 uses the title message, which takes only the column.
    QString message = cells.row == 0 ? text("LSAEscapesTitleCellMsg").arg(cells.column)
                                     : text("LSAEscapesCellMsg").arg(cells.row).arg(cells.column);
    if (cells.count > 1)
        message += u' ' + text("LSAEscapesCountMsg").arg(cells.count);
    return message;
}

} // namespace

Error CSVUnwritableCells::refusal() const
{
    Error error(kDomain, kCode, whichCells(*this));
    error.setUserInfoValue(kCountKey, count);
    error.setUserInfoValue(kRowKey, row);
    error.setUserInfoValue(kColumnKey, column);
    return error;
}

std::optional<CSVUnwritableCells> CSVUnwritableCells::ofRefusal(const Error &error)
{
    if (error.domain() != kDomain || error.code() != kCode)
        return std::nullopt;
    const QVariantMap info = error.userInfo();
    // A missing key reads as 0, because toLongLong() of an invalid QVariant is 0.
    return CSVUnwritableCells{info.value(kCountKey).toLongLong(), info.value(kRowKey).toLongLong(),
                              info.value(kColumnKey).toLongLong()};
}

QMessageBox *CSVUnwritableCells::offerToSaveWithPlainBackslashes(QWidget *window, const QString &displayName,
                                                                 const CSVUnwritableCells &cells,
                                                                 std::function<void(bool savePlain)> completion)
{
    // The title names the document; the body is the which-cells sentence, a blank line, then the
    // offer.
    return DocumentAlerts::offerToSaveAnotherWay(window, text("LSAEscapesTitle").arg(displayName),
                                                 whichCells(cells) + QStringLiteral("\n\n") + text("LSAEscapesOfferMsg"),
                                                 text("LSAEscapesSavePlain"), std::move(completion));
}
