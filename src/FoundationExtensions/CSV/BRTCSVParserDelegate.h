// Receiver of the CSV reader's events. For each parse: one start of the
// document, then per line its start, its fields in order and its end, and
// last either the end of the document or the failure. The reader does not own it.
#pragma once

#include "tabwright/FoundationExtensions/CSV/BRTCSVTextBuffer.h"

#include <QString>
#include <QStringView>

class BRTCSVParser;
namespace tabwright { class Error; }

class BRTCSVParserDelegate
{
public:
    virtual ~BRTCSVParserDelegate() = default;

    // `csvFile` is the path of a reader made on a file, else a null string.
    virtual void parserDidStartDocument(BRTCSVParser *parser, const QString &csvFile) = 0;
    // `line` counts the lines begun in this parse, from 1.
    virtual void parserDidStartLine(BRTCSVParser *parser, quint64 line) = 0;
    // The finished field; the delegate may keep the string.
    virtual void parserDidReadField(BRTCSVParser *parser, const QString &field) = 0;
    // The reader sends each field here: a view of its own buffer, valid only
    // during the call. A delegate that copies the text anyway (into its rows)
    // takes it here and spares a string per field; by default the string is
    // made and handed to parserDidReadField().
    virtual void parserDidReadFieldView(BRTCSVParser *parser, QStringView field)
    {
        parserDidReadField(parser, field.toString());
    }
    // A field whose text the reader collected in a buffer of its own (a long
    // one, say) comes here instead: a delegate that keeps the text may take
    // the buffer over (moving it out) rather than copy it. By default it is
    // read as a view.
    virtual void parserDidReadFieldBuffer(BRTCSVParser *parser, BRTCSVTextBuffer &field)
    {
        parserDidReadFieldView(parser, field.view());
    }
    virtual void parserDidEndLine(BRTCSVParser *parser, quint64 line) = 0;
    virtual void parserDidEndDocument(BRTCSVParser *parser, const QString &csvFile) = 0;
    virtual void parserDidFailWithError(BRTCSVParser *parser, const tabwright::Error &error) = 0;
};
