// The common part of the country and language fields: a view field whose
// control is a pop-up of locale entries (identifier and display name, in
// the list's order). A code value selects its entry, falling back to the
// user's own code and then to the first entry; a list value of one code
// selects it, of several (equal codes counting apart) or none shows the
// multiple-values or no-selection text. The entry the user picks becomes the
// value (its identifier). A read-only form shows the shown name as text.
#pragma once

#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorViewField.h"

#include <QList>
#include <QPair>

class QComboBox;

class BRTTextViewInspectorLocaleField : public BRTTextViewInspectorViewField
{
    Q_OBJECT
public:
    // (identifier, display name)
    using Entry = QPair<QString, QString>;

    void initWithIdentifierPlaceholderAndLabel(const QString &identifier, const QString &placeholder,
                                               const LabelRef &label) override;
    void setValue(const QVariant &value) override;
    // The field's flag, and only while the value allows (not for an empty selection).
    bool isEnabled() const override;
    QString notEditableReplacementString() const override;
    QComboBox *popUpButton() const;

    // The index of the entry for `code`, as the value would select it.
    qsizetype entryIndexForCode(const QString &code) const;

protected:
    explicit BRTTextViewInspectorLocaleField(QObject *parent = nullptr);

    QList<Entry> entries() const { return m_entries; }
    void setEntries(const QList<Entry> &entries);
    template<class Locale>
    static QList<Entry> entriesOf(const QList<Locale> &locales)
    {
        QList<Entry> entries;
        entries.reserve(locales.size());
        for (const Locale &locale : locales)
            entries.append({locale.localeIdentifier(), locale.displayName()});
        return entries;
    }
    // The code as entries are matched against it.
    virtual QString matchingCode(const QString &code) const { return code; }
    // The user's own code.
    virtual QString fallbackCode() const = 0;

    QWidget *viewForField() override;

private:
    qsizetype lastEntryWithCode(const QString &code) const;
    void select(qsizetype index);
    void showTitle(const QString &text);
    void popUpButtonChanged(int index);
    void setValueAllowsEnabling(bool allows);

    QList<Entry> m_entries;
    bool m_valueAllowsEnabling = true;
};
