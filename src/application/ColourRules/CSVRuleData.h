// One cell colour rule: a name for the rule list, a text or regular
// expression to look for in a cell, the background colour of cells it
// matches and three switches. Rules have identity: the rules manager and the
// colour pane share them through std::shared_ptr and edit them in place. A
// regular expression is compiled on the first match and kept until the match
// text or one of the two matching switches changes.
#pragma once

#include "tabwright/application/ColourRules/RuleRegex.h"

#include <QCborMap>
#include <QColor>
#include <QString>

#include <memory>

class CSVRuleData
{
public:
    // No name, no match text, no colour, every switch off.
    CSVRuleData();
    CSVRuleData(const QString &name, const QString &matchString, bool useRegex, bool ignorCase,
                const QColor &cellColor, bool active);
    static std::shared_ptr<CSVRuleData> ruleWithNameMatchStringUseRegexIgnorCaseCellColorActive(
        const QString &name, const QString &matchString, bool useRegex, bool ignorCase,
        const QColor &cellColor, bool active);

    // Decodes a keyed archive written by encodeWithCoder(); a missing or
    // mistyped value leaves its field as a plain construction sets it.
    explicit CSVRuleData(const QCborMap &coder);
    void encodeWithCoder(QCborMap &coder) const;
    QCborMap archived() const;

    ~CSVRuleData();
    CSVRuleData(const CSVRuleData &) = delete;
    CSVRuleData &operator=(const CSVRuleData &) = delete;

    QString matchString() const { return m_matchString; }
    void setMatchString(const QString &matchString);

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    QColor cellColor() const { return m_cellColor; }
    void setCellColor(const QColor &cellColor) { m_cellColor = cellColor; }

    bool isUseRegex() const { return m_useRegex; }
    void setUseRegex(bool useRegex);

    bool isIgnorCase() const { return m_ignorCase; }
    void setIgnorCase(bool ignorCase);

    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }

    // Whether the rule matches the (non-empty) text of a cell, whatever its
    // active switch: a regular expression found anywhere in the text, or the
    // match text as a substring. An empty plain match text matches nothing.
    bool matchesString(QStringView text) const;

private:
    QString m_matchString;
    QString m_name;
    QColor m_cellColor;
    bool m_useRegex = false;
    bool m_ignorCase = false;
    bool m_active = false;
    mutable std::unique_ptr<RuleRegex> m_regex; // built on demand
};
