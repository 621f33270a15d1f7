// Times the text view inspector: a rebuild of a form of 100 text fields and
// 20 view fields (attached check boxes), and one keystroke in a value run in
// the middle of that form. Each figure is the best of twenty runs. Run by
// hand, offscreen: QT_QPA_PLATFORM=offscreen build/bench/text_view_inspector_bench
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspector.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorFieldLabel.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorTextField.h"
#include "BenchSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>

#include <cstdio>
#include <memory>
#include <vector>

using namespace tabwright;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    auto *inspector = new BRTTextViewInspector(&window);
    inspector->setGeometry(0, 0, 420, 700);
    window.resize(420, 700);

    std::vector<std::unique_ptr<QCheckBox>> views; // outlive the fields that show them
    std::vector<std::unique_ptr<BRTTextViewInspectorField>> fields;
    inspector->beginFieldEditing();
    for (int i = 0; i < 120; ++i) {
        const QString name = QStringLiteral("Property %1").arg(i);
        if (i % 6 == 5) {
            // A view field: any field with an attached control.
            auto field = std::make_unique<BRTTextViewInspectorField>();
            views.push_back(std::make_unique<QCheckBox>());
            field->setProperty("view", QVariant::fromValue<QWidget *>(views.back().get()));
            field->initWithIdentifierAndLabel(name, BRTTextViewInspectorFieldLabel::fieldLabelWithString(name));
            field->setEditable(true);
            inspector->addField(field.get());
            fields.push_back(std::move(field));
            continue;
        }
        auto field = std::make_unique<BRTTextViewInspectorTextField>();
        field->initWithIdentifierPlaceholderAndLabel(name, QStringLiteral("Value"),
                                                     BRTTextViewInspectorFieldLabel::fieldLabelWithString(name));
        field->setValue(QStringLiteral("Some value of field %1").arg(i));
        inspector->addField(field.get());
        fields.push_back(std::move(field));
    }
    inspector->setEditableState(true);
    inspector->endFieldEditing();
    window.show();
    QApplication::processEvents();

    const double rebuild = BenchSupport::bestMilliseconds([&] {
        inspector->recreateFieldTextStorage();
        inspector->document()->documentLayout()->documentSize(); // laid out
    });

    inspector->jumpToField(fields[60].get());
    inspector->setSelectedRange({inspector->selectedRange().end(), 0});
    const double keystroke = BenchSupport::bestMilliseconds([&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(inspector, &press);
    }, 50);

    std::printf("rebuild of 100 text fields and 20 view fields: %.2f ms (aim: under 30 ms)\n", rebuild);
    std::printf("one keystroke in the middle of that form:       %.3f ms (aim: under 2 ms)\n", keystroke);
    return 0;
}
