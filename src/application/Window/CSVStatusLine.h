// The text of a document window's status line: how many rows are selected,
// then how many are shown of how many. A pure function, checked by tests.
#pragma once

#include <QString>

// "<selection> <rows>"; either part may be empty (the space stays).
QString statusLineText(qint64 selectedRows, qint64 shownRows, qint64 totalRows);
