// The file a run starts from, made from the seed as other programs write
// files: any of three separators and line ends, UTF-8 with a mark or
// without, UTF-16 in either byte order, Latin-1; fields holding separators,
// quotes, CR, LF, CR LF and TAB, quoted where they must be or everywhere;
// rows shorter and longer than the others, empty fields at line ends, one
// column or a few, a line of titles or none, blank lines (which vanish) and
// lines of one quoted empty field (which are rows).
#pragma once

#include "PlainCsv.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

struct FirstFile
{
    QList<QStringList> lines; // as the document reads them: the titles first when settings.titleLine
    QByteArray bytes;
    FileSettings settings;    // how it is opened; its line end is the one reading finds
    bool ragged = false;      // lines of different lengths: the document asks to repair them
    bool repair = true;       // the answer: repair, else open read-only

    static FirstFile forSeed(quint32 seed);
    // The line end reading finds in `text`: the first CR or LF decides, a CR
    // counting as CR LF when an LF comes anywhere after it; CR LF without either.
    static int lineEndFoundIn(const QString &text);
};
