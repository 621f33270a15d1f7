// The cells a save with backslash escapes cannot write as they are (each
// ends in an escape, which would take what follows it in the file): how
// many, and the first as the user counts it. A save that meets them writes
// nothing and fails with refusal(), from which the save's alert reads them
// back to offer the save with plain backslashes.
#pragma once

#include "tabwright/platform/Error.h"

#include <QMessageBox>

#include <functional>
#include <optional>

struct CSVUnwritableCells
{
    qint64 count = 0;
    qint64 row = 0;      // the shown number of the row; 0: the column titles
    qint64 column = 0;   // the shown position of the column, from 1

    Error refusal() const;
    // The cells a refusal names; none for any other error.
    static std::optional<CSVUnwritableCells> ofRefusal(const Error &error);

    // Says which cells of `displayName` cannot be saved with backslash
    // escapes, and offers to save with plain backslashes (then every cell
    // reads back as it is) or Cancel (the default, and Escape's answer).
    static QMessageBox *offerToSaveWithPlainBackslashes(QWidget *window, const QString &displayName,
                                                        const CSVUnwritableCells &cells,
                                                        std::function<void(bool savePlain)> completion);
};
