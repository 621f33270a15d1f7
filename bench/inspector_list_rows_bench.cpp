// Times a text view inspector showing a token list of 500 rows bound to an
// array controller: the controller's objects are all replaced (one setting
// change) and the form shows the new rows (one rebuild, laid out and the
// controls placed). The figure is the best of five runs; the target is under
// 200 ms. Run by hand, offscreen:
// QT_QPA_PLATFORM=offscreen build/bench/inspector_list_rows_bench
#include "tabwright/platform/ArrayController.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspector.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorTokenListField.h"
#include "BenchSupport.h"
#include "tabwright/platform/KeyValueValues.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>

#include <cstdio>

using namespace tabwright;

namespace {

class Entry : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
public:
    Entry(const QString &name, QObject *parent) : QObject(parent), m_name(name) {}
    QString name() const { return m_name; }

private:
    QString m_name;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    auto *inspector = new BRTTextViewInspector(&window);
    inspector->setGeometry(0, 0, 420, 700);
    window.resize(420, 700);

    ArrayController controller;
    auto list = BRTTextViewInspectorField::makeWithIdentifierPlaceholderAndLabel<BRTTextViewInspectorTokenListField>(
        QStringLiteral("tags"), QStringLiteral("Tag"), nullptr);
    list->bindToObjectControllerKey(&controller, QStringLiteral("arrangedObjects"), QStringLiteral("name"), {});
    inspector->addField(list.get());
    inspector->setEditableState(true);
    window.show();
    QApplication::processEvents();

    constexpr int Rows = 500;
    int round = 0;
    const double change = BenchSupport::bestMilliseconds(
        [&] {
            auto *owner = new QObject(&controller);
            QVariantList objects;
            for (int i = 0; i < Rows; ++i)
                objects.append(KeyValue::fromObject(new Entry(QStringLiteral("tag %1-%2").arg(round).arg(i), owner)));
            ++round;
            controller.setContent(objects);
            inspector->document()->documentLayout()->documentSize();
            QApplication::processEvents();
        },
        5);
    std::printf("rows: %d (shown: %lld)\n", Rows, static_cast<long long>(list->rowCount()));
    std::printf("change of all objects shown: %.1f ms\n", change);
    return 0;
}

#include "inspector_list_rows_bench.moc"
