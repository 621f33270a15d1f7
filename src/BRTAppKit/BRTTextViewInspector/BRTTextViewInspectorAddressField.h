// The common build of the URL and e-mail fields: a compound of an editable
// text field that checks its text as an address, followed on its line by a
// small button that opens the address (enabled only while the text is
// valid, also after a rebuild, and shown in read-only forms too). A
// read-only form leaves the line out when there is no address.
#pragma once

#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorCompoundField.h"

#include <optional>

class BRTTextViewInspectorTextField;
class BRTTextViewInspectorSmallButtonField;
class QUrl;

class BRTTextViewInspectorAddressField : public BRTTextViewInspectorCompoundField
{
    Q_OBJECT
public:
    void initWithPropertyNameOfEntity(const QString &propertyName, const BRTEntityDescription &entity) override;
    bool shouldBeVisibleWithEditableState(bool editable) const override;

    // Binds the text field's value to the object's key path.
    void bindAddressFieldToObjectWithKeyPath(QObject *object, const QString &keyPath);
    // The button's action: opens the address, or beeps when there is no
    // single, non-blank, safe one.
    void buttonPressed();

    BRTTextViewInspectorTextField *textField() const;
    BRTTextViewInspectorSmallButtonField *buttonField() const;

protected:
    explicit BRTTextViewInspectorAddressField(QObject *parent = nullptr);

    virtual qint32 validationMethod() const = 0;
    virtual QString buttonImageName() const = 0;
    // The address a typed text stands for, as the desktop would read it.
    virtual QString addressString(const QString &text) const = 0;
    // The URL to open for a typed text; none when it is not safe to open.
    virtual std::optional<QUrl> urlForText(const QString &text) const = 0;
};

// A URL field: opens web addresses ("http://" put in front of a text
// without "://"); other schemes are refused.
class BRTTextViewInspectorURLField : public BRTTextViewInspectorAddressField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit BRTTextViewInspectorURLField(QObject *parent = nullptr);

    void bindURLFieldToObjectWithKeyPath(QObject *object, const QString &keyPath)
    {
        bindAddressFieldToObjectWithKeyPath(object, keyPath);
    }
    void openURLAction() { buttonPressed(); }

protected:
    qint32 validationMethod() const override { return 2; }
    QString buttonImageName() const override { return QStringLiteral("VisitUrlImage"); }
    QString addressString(const QString &text) const override;
    std::optional<QUrl> urlForText(const QString &text) const override;
};

// An e-mail field: starts a new mail to one plain address.
class BRTTextViewInspectorEmailField : public BRTTextViewInspectorAddressField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit BRTTextViewInspectorEmailField(QObject *parent = nullptr);

    void bindEmailFieldToObjectWithKeyPath(QObject *object, const QString &keyPath)
    {
        bindAddressFieldToObjectWithKeyPath(object, keyPath);
    }
    void writeEmailAction() { buttonPressed(); }

protected:
    qint32 validationMethod() const override { return 1; }
    QString buttonImageName() const override { return QStringLiteral("WriteEMailImage"); }
    QString addressString(const QString &text) const override;
    std::optional<QUrl> urlForText(const QString &text) const override;
};
