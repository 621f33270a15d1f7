// A two-way conversion between values and the texts that stand for them, as
// fields that show values as text use it. Formatters are copied, not shared,
// by the fields that hold them.
#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace tabwright {

class Formatter
{
public:
    virtual ~Formatter() = default;

    // A null string when the value cannot be shown.
    virtual QString stringForObjectValue(const QVariant &value) const = 0;
    // No value when the text stands for none.
    virtual std::optional<QVariant> objectValueForString(const QString &text) const = 0;
    virtual std::unique_ptr<Formatter> copy() const = 0;
};

// Whole numbers in the current locale with the pattern "#0" (no grouping on
// output); parsing is lenient (grouping separators and surrounding white
// space are accepted) and takes whole numbers only: a text with a fraction or
// letters after the digits stands for no value.
class IntegerFormatter : public Formatter
{
public:
    IntegerFormatter();
    ~IntegerFormatter() override;
    IntegerFormatter(const IntegerFormatter &other);

    QString stringForObjectValue(const QVariant &value) const override;
    std::optional<QVariant> objectValueForString(const QString &text) const override;
    std::unique_ptr<Formatter> copy() const override;

private:
    struct Icu;
    std::unique_ptr<Icu> m_icu;
};

} // namespace tabwright
