// Shared by the benchmarks that work on a document: opening the generated
// file, and a display that only keeps selections.
#pragma once

#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/application/Document/CSVDocumentDisplay.h"
#include "tabwright/platform/IndexSet.h"
#include "tabwright/platform/StringEncodings.h"

#include <QString>

#include <memory>

namespace BenchSupport {

// Reads the file as UTF-8 with commas between fields, whatever the file itself holds, and passes
// no place for an error, so the returned pointer is all the caller gets back.
inline std::unique_ptr<CSVDocument> openGeneratedFile(const QString &path)
{
    CSVImportExportPreset preset;
    preset.setStringEncoding(tabwright::StringEncodings::UTF8);
    preset.setSeparatorType(BRTCSVSeparatorComma);
    return CSVDocument::initWithContentsOfURLOfTypeWithPresetError(path, CSVDocument::DocumentType, preset, nullptr);
}

// A window stand-in: keeps the selections set on it and refreshes nothing.
// Given a document, it becomes its display and reports column moves back.
class SelectionDisplay : public CSVDocumentDisplay
{
public:
    // With a document, the display registers itself at once, so the document's calls reach it from
    // construction on; the pointer is kept without being owned.
    explicit SelectionDisplay(CSVDocument *document = nullptr) : m_document(document)
    {
        if (document)
            document->setDisplay(this);
    }

    // Public so a benchmark can set or read a selection directly; these sets are what
    // selectedRowIndexes and selectedColumnIndexes answer.
    tabwright::IndexSet rows;
    tabwright::IndexSet columns;

    void reloadData() override {}
    void rowsInserted(const tabwright::IndexSet &) override {}
    void rowsRemoved(const tabwright::IndexSet &) override {}
    void rowsChanged(const tabwright::IndexSet &) override {}
    void columnsReloaded() override {}
    void columnInserted(qint64) override {}
    void columnRemoved(qint64) override {}
    // The only notification passed back: the document hears of a move through
    // tableViewColumnDidMove, and without a document nothing happens.
    void columnMoved(qint64 from, qint64 to) override
    {
        if (m_document)
            m_document->tableViewColumnDidMove(from, to);
    }
    void columnTitleChanged(qint64) override {}
    tabwright::IndexSet selectedRowIndexes() const override { return rows; }
    // Without extend the selection is replaced, with it added to: rows {1, 2} then {5} give {5},
    // or {1, 2, 5} when extending.
    void selectRowIndexes(const tabwright::IndexSet &indexes, bool extend) override
    {
        if (!extend)
            rows.removeAllIndexes();
        rows.addIndexes(indexes);
    }
    void scrollRowToVisible(qint64) override {}
    tabwright::IndexSet selectedColumnIndexes() const override { return columns; }
    void selectColumnIndexes(const tabwright::IndexSet &indexes, bool extend) override
    {
        if (!extend)
            columns.removeAllIndexes();
        columns.addIndexes(indexes);
    }
    void scrollColumnToVisible(qint64) override {}
    void rulerNeedsDisplay() override {}
    void removeAllRulerMarkers() override {}
    void setMarkedColumn(qint64) override {}
    void updateUI() override {}
    // The search field always reads as empty.
    QString searchFieldString() const override { return {}; }
    void setSearchFieldString(const QString &) override {}
    void buildAndSetSearchMenu() override {}

private:
    CSVDocument *m_document;
};

} // namespace BenchSupport
