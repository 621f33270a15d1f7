// The ordered list of cell colour rules with the colours of empty cells and
// of cells that no rule matches, kept in the user defaults, and the colour
// lookup that the table display makes for every painted cell. The
// application uses the one process-wide instance, sharedManager(), created on
// first use and never destroyed; main thread only. Adding, removing or
// editing a rule and setting a colour neither store nor announce anything:
// whoever makes such changes then calls rulesDidChanged() once, which tells
// every document and stores the list.
#pragma once

#include "tabwright/application/ColourRules/CSVRuleData.h"
#include "tabwright/platform/IndexSet.h"

#include <QColor>
#include <QList>
#include <QString>

#include <memory>

// Posted (object null) by rulesDidChanged(); every document reloads its table.
inline const QString CSVRulesManagerRulesDidChanged = QStringLiteral("CSVRulesManagerRulesDidChanged");

class CSVRulesManager
{
public:
    using Rule = std::shared_ptr<CSVRuleData>;

    static CSVRulesManager *sharedManager();

    // Registers the rule list, the two colours and the background switch in
    // the user defaults' fallbacks. Runs once before the first manager is
    // made; calling it again registers the same values again.
    static void initialize();

    // Reads the rules and colours from the user defaults. The application
    // uses only sharedManager(); another instance reads and writes the same
    // keys (tests use one to stand for the next start of the application).
    CSVRulesManager();
    CSVRulesManager(const CSVRulesManager &) = delete;
    CSVRulesManager &operator=(const CSVRulesManager &) = delete;

    // A copy of the list; the rules in it are the manager's own.
    QList<Rule> rules() const { return m_rulesArray; }
    qint64 numberOfRules() const { return m_rulesArray.size(); }
    // An index outside the list is a programmer error ("NSRangeException").
    Rule ruleAtIndex(qint64 index) const;

    // Append, or remove that very rule object (others equal to it stay). A
    // null rule is a programmer error ("NSInvalidArgumentException").
    void addRule(const Rule &rule);
    void removeRule(const Rule &rule);

    // Moves the rules at `indexes` to the gap `index` of the list as it was
    // before the move (a drop in the rule list), then stores the list.
    void moveRulesToIndex(const tabwright::IndexSet &indexes, qint64 index);

    // The background colour for a cell's text: the empty-cell colour for an
    // empty or null text, else the colour of the first active rule that
    // matches, else the other-cell colour. Alpha 0 means "draw no background".
    QColor colorMatchingString(QStringView string) const;

    QColor emptyCellColor() const { return m_emptyCellColor; }
    void setEmptyCellColor(const QColor &color) { m_emptyCellColor = color; }
    QColor otherCellColor() const { return m_otherCellColor; }
    void setOtherCellColor(const QColor &color) { m_otherCellColor = color; }

    // Posts CSVRulesManagerRulesDidChanged, then synchronize().
    void rulesDidChanged();

    // Writes the rule list and each colour that is set into the user defaults.
    void synchronize();

    // The four rules registered for a user who has stored none, in order.
    static QList<Rule> defaultRules();
    static QColor defaultEmptyCellColor();
    static QColor defaultOtherCellColor();

    // The rule list as stored in the user defaults, and back. Bytes that are
    // not such an archive give nothing (`ok` false); entries that are not
    // rules are skipped.
    static QByteArray archivedRules(const QList<Rule> &rules);
    static QList<Rule> rulesWithArchivedData(const QByteArray &data, bool *ok = nullptr);

private:
    QList<Rule> m_rulesArray;
    QColor m_emptyCellColor;
    QColor m_otherCellColor;
};
