// Reads a quoted CSV text with the installed reader and checks its fields,
// beside a global error type of the program's own, named like the library's
// and in a header named like the library's.
#include "Error.h"

#include "tabwright/FoundationExtensions/CSV/BRTCSVParser.h"
#include "tabwright/platform/StringEncodings.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

class Fields : public BRTCSVParserDelegate
{
public:
    QList<QStringList> rows;
    bool failed = false;

    void parserDidStartDocument(BRTCSVParser *, const QString &) override {}
    void parserDidStartLine(BRTCSVParser *, quint64) override { rows.append(QStringList()); }
    void parserDidReadField(BRTCSVParser *, const QString &field) override { rows.last().append(field); }
    void parserDidEndLine(BRTCSVParser *, quint64) override {}
    void parserDidEndDocument(BRTCSVParser *, const QString &) override {}
    void parserDidFailWithError(BRTCSVParser *, const tabwright::Error &) override { failed = true; }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Fields fields;
    std::unique_ptr<BRTCSVParser> parser = BRTCSVParser::initWithCSVStringEncodingError(
        QStringLiteral("name,note\nAda,\"one, two\"\n"), tabwright::StringEncodings::UTF8, nullptr);
    if (!parser) {
        std::fprintf(stderr, "FAILED: no reader\n");
        return 1;
    }
    parser->setParserDelegate(&fields);
    parser->parse();
    const QList<QStringList> expected{{QStringLiteral("name"), QStringLiteral("note")},
                                      {QStringLiteral("Ada"), QStringLiteral("one, two")}};
    // The program's own error type carries the outcome.
    Error outcome;
    if (fields.failed || fields.rows != expected) {
        std::fprintf(stderr, "FAILED: read %s\n", qPrintable(fields.rows.isEmpty() ? QString() : fields.rows.first().join('|')));
        outcome.code = 1;
    } else {
        std::printf("the installed CSV reader reads a quoted field\n");
    }
    return outcome.code;
}
