/*
 * Decides whether document commands and toolbar items are enabled from a CSVValidationState
 * snapshot. validateDocumentAction disables everything while a column title is being edited and
 * handles removeSelectedRows by its menu tag. Every other name is looked up in a table of rule
 * functions built once on first use, and a name with no rule is enabled. Most rules require an
 * editable document that is not showing duplicate rows, then refine that by how many rows or
 * columns are selected. validateToolbarItem applies its own short chain of tests, with no table.
 */
#include "tabwright/application/Window/CSVMenuValidation.h"

#include <QHash>

#include <functional>

namespace {

using Rule = std::function<bool(const CSVValidationState &)>;

const QHash<QString, Rule> &rules()
{
    // Built once by the static local's initializer; several names share one rule object.
    static const QHash<QString, Rule> table = [] {
        QHash<QString, Rule> t;
        const Rule editableNotDuplicates = [](const CSVValidationState &s) { return s.editable && !s.duplicateMode; };
        const Rule someColumnsNotAll = [](const CSVValidationState &s) {
            // At least one column but not all: with T = 5, C = 2 passes while C = 5 or C = 0
            // fails.
            return s.editable && !s.duplicateMode && s.selectedColumns > 0 && s.selectedColumns != s.tableColumns;
        };
        const Rule someColumns = [](const CSVValidationState &s) {
            return s.editable && !s.duplicateMode && s.selectedColumns > 0;
        };
        const Rule oneColumn = [](const CSVValidationState &s) {
            return s.editable && !s.duplicateMode && s.selectedColumns == 1;
        };
        const Rule findHit = [](const CSVValidationState &s) { return s.findHit; };
        const Rule editableWithRows = [](const CSVValidationState &s) { return s.editable && s.selectedRows > 0; };

        t.insert(QStringLiteral("invertSelection"),
                 [](const CSVValidationState &s) { return s.tableHasFocus && s.numberOfRows > 0; });
        t.insert(QStringLiteral("deselectAll"),
                 [](const CSVValidationState &s) { return s.selectedRows > 0 || s.selectedColumns > 0; });
        for (const char *name : {"addNewRow", "insertRows", "addNewColumn", "insertColumns", "removeDuplicateRows"})
            t.insert(QString::fromLatin1(name), editableNotDuplicates);
        // Save As writes another file and leaves a read-only document as it is.
        t.insert(QStringLiteral("saveDocument"), [](const CSVValidationState &s) { return s.editable; });
        t.insert(QStringLiteral("revertDocumentToSaved"),
                 [](const CSVValidationState &s) { return s.hasFile && s.edited; });
        t.insert(QStringLiteral("selectedRowIsHeader"), [](const CSVValidationState &s) {
            // Exactly one selected row.
            return s.editable && !s.duplicateMode && s.selectedRows == 1;
        });
        t.insert(QStringLiteral("removeSelectedColumns"), someColumnsNotAll);
        t.insert(QStringLiteral("removeColumnFromCTM"), someColumnsNotAll);
        for (const char *name : {"fillSelectedColumns", "convertColumnContent", "convertColumnContentCTM"})
            t.insert(QString::fromLatin1(name), someColumns);
        t.insert(QStringLiteral("editTitleOfSelectedColumn"), oneColumn);
        t.insert(QStringLiteral("editColumnTitleFromCTM"), oneColumn);
        for (const char *name : {"findNextAction", "replaceAction", "replaceAndFindNextAction"})
            t.insert(QString::fromLatin1(name), findHit);
        t.insert(QStringLiteral("mergeSelectedColumns"), [](const CSVValidationState &s) {
            return s.editable && !s.duplicateMode && s.selectedColumns > 1;
        });
        t.insert(QStringLiteral("setAlignmentForSelectedColumns"),
                 [](const CSVValidationState &s) { return s.editable && s.selectedColumns > 0; });
        // Shift and rotate need selected rows on an editable document; duplicate mode does not
        // matter.
        t.insert(QStringLiteral("shiftContent"), editableWithRows);
        t.insert(QStringLiteral("rotateContent"), editableWithRows);
        return t;
    }();
    return table;
}

} // namespace

bool validateDocumentAction(const CSVValidationState &state, const QString &actionName, qint64 tag)
{
    // An open title editor disables every action, before any rule is consulted.
    if (state.titleEditorOpen)
        return false;
    if (actionName == QLatin1String("removeSelectedRows")) {
        // Tag 0 needs any selected rows; tag 1 needs some but not all, so with N = 10 and R = 10
        // it fails. Any other tag is enabled.
        if (tag == 0)
            return state.editable && state.selectedRows > 0;
        if (tag == 1)
            return state.editable && state.selectedRows > 0 && state.selectedRows != state.numberOfRows;
        return true;
    }
    const auto rule = rules().constFind(actionName);
    // No rule means enabled.
    return rule == rules().cend() || (*rule)(state);
}

bool validateToolbarItem(const CSVValidationState &state, const QString &identifier)
{
    // A read-only document disables every toolbar item, the search field included.
    if (!state.editable)
        return false;
    if (identifier == QLatin1String("AddRow") || identifier == QLatin1String("AddColumn"))
        return !state.duplicateMode;
    if (identifier == QLatin1String("RemoveRow"))
        return state.selectedRows > 0;
    // Same condition as removeSelectedColumns, except that duplicate mode is ignored here.
    if (identifier == QLatin1String("RemoveColumn"))
        return state.selectedColumns > 0 && state.selectedColumns != state.tableColumns;
    return true;
}
