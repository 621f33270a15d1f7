// An inspector field whose value is shown in a control placed over an
// attachment character of the form instead of inline text; the base of the
// date, colour, check box, rating, image, small button, country, language
// and token row fields, able to host any widget, and the maker of separator
// lines. The field owns its control; the inspector only shows it (as a
// child of its viewport) while the field has an entry.
#pragma once

#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorField.h"

#include <QPointer>
#include <QWidget>

class BRTTextViewInspectorViewField : public BRTTextViewInspectorField
{
    Q_OBJECT
    Q_PROPERTY(QWidget *view READ view)
    Q_PROPERTY(bool viewShouldAlwaysBeVisible READ viewShouldAlwaysBeVisible WRITE setViewShouldAlwaysBeVisible)
    Q_PROPERTY(bool viewShouldNotShowAtAttachmentPosition READ viewShouldNotShowAtAttachmentPosition WRITE
                   setViewShouldNotShowAtAttachmentPosition)
    Q_PROPERTY(bool viewWidthShouldBeAdjusted READ viewWidthShouldBeAdjusted WRITE setViewWidthShouldBeAdjusted)

public:
    Q_INVOKABLE explicit BRTTextViewInspectorViewField(QObject *parent = nullptr);
    ~BRTTextViewInspectorViewField() override;

    // A new field of `Field` showing `view` (which it takes over), no placeholder.
    template<class Field>
    static std::unique_ptr<Field> viewFieldWithIdentifierFieldViewAndLabel(const QString &identifier, QWidget *view,
                                                                           const LabelRef &label)
    {
        auto field = std::make_unique<Field>();
        field->initWithIdentifierFieldViewPlaceholderAndLabel(identifier, view, QString(), label);
        return field;
    }
    // A plain view field (whatever class asks) whose control is a horizontal
    // line 100 x 1, flagged as separator; the identifier is a time stamp
    // unless one is given.
    static std::unique_ptr<BRTTextViewInspectorViewField> separatorField();
    static std::unique_ptr<BRTTextViewInspectorViewField> separatorFieldWithIdentifier(const QString &identifier);

    // The base initialiser; without `view`, the class's viewForField()
    // makes one. A control that edits in place makes the field editable.
    virtual void initWithIdentifierFieldViewPlaceholderAndLabel(const QString &identifier, QWidget *view,
                                                                const QString &placeholder, const LabelRef &label);
    void initWithIdentifierPlaceholderAndLabel(const QString &identifier, const QString &placeholder,
                                               const LabelRef &label) override;

    // The flag, and the control's enabled state.
    void setEnabled(bool enabled) override;
    // The field's delegate, which a view with a writable "delegate"
    // property takes as its own too.
    void setDelegate(QObject *delegate) override;
    // In a read-only form only an always visible view, a separator or a
    // field with a replacement text shows.
    bool shouldBeVisibleWithEditableState(bool editable) const override;
    // A copy has a control of its own, made as the original's was.
    std::unique_ptr<BRTTextViewInspectorField> copyWithZone() const override;

    QWidget *view() const { return m_view; }
    // Takes over `view`; the previous control is deleted.
    void setView(QWidget *view);
    bool viewShouldAlwaysBeVisible() const { return m_viewShouldAlwaysBeVisible; }
    void setViewShouldAlwaysBeVisible(bool visible) { m_viewShouldAlwaysBeVisible = visible; }
    bool viewShouldNotShowAtAttachmentPosition() const { return m_viewShouldNotShowAtAttachmentPosition; }
    void setViewShouldNotShowAtAttachmentPosition(bool elsewhere) { m_viewShouldNotShowAtAttachmentPosition = elsewhere; }
    bool viewWidthShouldBeAdjusted() const { return m_viewWidthShouldBeAdjusted; }
    void setViewWidthShouldBeAdjusted(bool adjusted) { m_viewWidthShouldBeAdjusted = adjusted; }

    // The font of small controls.
    static QFont smallControlFont();
    // The distinct objects of a list or set value (duplicates dropped).
    static QVariantList distinctObjects(const QVariant &value);
    static bool isNumber(const QVariant &value);

protected:
    // The control of a new field of this class; none in the base class.
    virtual QWidget *viewForField() { return nullptr; }
    // Whether `view` edits values in place (makes the field editable): a
    // text or spin box that is not read-only.
    virtual bool viewEditsInPlace(QWidget *view) const;
    // A value chosen in the control: stored (and shown) and pushed through
    // the "value" binding.
    void userChoseValue(const QVariant &value);

private:
    QPointer<QWidget> m_view;
    bool m_viewShouldAlwaysBeVisible = false;
    bool m_viewShouldNotShowAtAttachmentPosition = false;
    bool m_viewWidthShouldBeAdjusted = false;
};
