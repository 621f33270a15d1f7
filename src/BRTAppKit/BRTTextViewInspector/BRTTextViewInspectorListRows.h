// The list rows of a text view inspector: the add and remove buttons at the
// start of each row of an editable list, and the partial updates that show
// a list's inserted and removed rows without rebuilding the form, so the
// user keeps the keyboard where it is. The inspector owns one and makes it
// the delegate of every list field it shows. Where no insertion point
// follows from the rows around (a neighbouring row is hidden, or the list
// follows a compound field), and for changes of many rows at once, the
// inspector rebuilds instead.
#pragma once

#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorFieldDelegate.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QObject>
#include <QPointer>

class BRTTextViewInspector;
class BRTTextViewInspectorField;
class BRTTextViewInspectorListField;
class QToolButton;

class BRTTextViewInspectorListRows : public QObject, public BRTTextViewInspectorFieldDelegate
{
    Q_OBJECT
public:
    explicit BRTTextViewInspectorListRows(BRTTextViewInspector *inspector);
    // The row buttons are the inspector's own: they go with it, even where
    // their rows outlive it.
    ~BRTTextViewInspectorListRows() override;

    // New row buttons, 16 x 18, with the bundled add and remove images.
    static QToolButton *addButton();
    static QToolButton *removeButton();

    // Adopts `list` as its delegate (and follows its batches of row changes).
    void adoptListField(BRTTextViewInspectorListField *list);
    // The buttons that stand at the start of a row's entry; null where the
    // row shows none.
    struct RowButtons
    {
        QToolButton *add = nullptr;
        QToolButton *remove = nullptr;
    };
    // Made anew for each entry (the caller places them); none unless `row`
    // is a row of a list field.
    RowButtons rowButtonsForField(BRTTextViewInspectorField *row);

    bool shouldDisplayAddButtonForListFieldRowFieldAtRowIndex(BRTTextViewInspectorListField *list,
                                                              BRTTextViewInspectorField *row, qsizetype index) const;
    bool shouldDisplayRemoveButtonForListFieldRowFieldAtRowIndex(BRTTextViewInspectorListField *list,
                                                                 BRTTextViewInspectorField *row, qsizetype index) const;
    // The button actions: a row after `row` with its label, keyboard in it;
    // `row` removed (through the controller when it shows an object).
    void addListRow(BRTTextViewInspectorField *row);
    void removeListRow(BRTTextViewInspectorField *row);

    bool respondsToListFieldDidInsertRowAtIndex() const override { return true; }
    void listFieldDidInsertRowAtIndex(BRTTextViewInspectorField *listField, BRTTextViewInspectorField *row,
                                      qsizetype index) override;
    bool respondsToListFieldDidRemoveRowAtIndex() const override { return true; }
    void listFieldDidRemoveRowAtIndex(BRTTextViewInspectorField *listField, BRTTextViewInspectorField *row,
                                      qsizetype index) override;

    BRTTextViewInspectorField *previousVisibleFieldForField(BRTTextViewInspectorField *field) const;
    BRTTextViewInspectorField *previousVisibleFieldForFieldSearchingFieldArray(
        BRTTextViewInspectorField *field, const QList<BRTTextViewInspectorField *> &fields, bool *found = nullptr) const;

private:
    // Inserts `row`'s entry at the end of the line of `before` (or before
    // `after`); false when there is no sound place.
    bool insertRow(BRTTextViewInspectorListField *list, BRTTextViewInspectorField *row, qsizetype index);
    void rebuildSoon();

    BRTTextViewInspector *m_inspector;
    QSet<const QObject *> m_adoptedLists;
    QHash<const BRTTextViewInspectorField *, QList<QPointer<QToolButton>>> m_buttons;
};
