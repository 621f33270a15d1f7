// The fill sheet: a text tab (object name "text": a text to put in,
// append or prepend) and a number tab (a series from a start text with a
// step, put in, appended or prepended, optionally with one space between).
// The step is a whole number, and a start that is a number is one too: the
// sheet refuses to end with OK otherwise, says why over itself and puts the
// keyboard back into the field. A start may be any other text ("A1").
// Kept by its command object between uses; prepare() resets it each time.
#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QTabWidget;

class CSVFillColumnsSheet : public QDialog
{
    Q_OBJECT
public:
    static inline const QString TextTabIdentifier = QStringLiteral("text");
    static inline const QString NumberTabIdentifier = QStringLiteral("number");

    explicit CSVFillColumnsSheet(QWidget *parent = nullptr);

    // First tab, empty text, replace in both matrices, start and step 1.
    void prepare();
    // Enables the separator check box unless the number matrix says replace.
    void fillNumberTypeMatrixDidChanged();

    // What the fill does, read from the controls.
    struct Fill
    {
        QString value;     // the first row's value
        qint64 mode = 0;   // 0 replace, 1 append, 2 prepend
        QString separator; // between old field and value
        bool isSeries = false;
        qint64 number = 0; // the series' counter, from the start text
        qint64 step = 0;
    };
    Fill fill() const;

    QTabWidget *fillTabView() const { return m_tabs; }
    QLineEdit *fillTextField() const { return m_text; }
    QButtonGroup *fillTextMatrix() const { return m_textMode; }
    QLineEdit *fillNumberStartField() const { return m_start; }
    QLineEdit *fillNumberIncrementField() const { return m_step; }
    QButtonGroup *fillNumberMatrix() const { return m_numberMode; }
    QCheckBox *fillNumberInsertSeparatorButton() const { return m_separator; }

    // OK is refused while the step is not a whole number; every other
    // ending goes through.
    void done(int result) override;

private:
    // The step field when the series cannot count with its text, or null.
    QLineEdit *refusedNumberField() const;
    void refuseField(QLineEdit *field);

    QTabWidget *m_tabs;
    QLineEdit *m_text;
    QButtonGroup *m_textMode;
    QLineEdit *m_start;
    QLineEdit *m_step;
    QButtonGroup *m_numberMode;
    QCheckBox *m_separator;
};
