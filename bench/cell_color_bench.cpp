// Times the cell colour lookup with the default rules over generated cells,
// then a screenful of cells that a runaway pattern ("^(a+)+$") would search
// for ever (run by hand): build/bench/cell_color_bench [cells]
#include "tabwright/application/ColourRules/CSVRuleData.h"
#include "tabwright/application/ColourRules/CSVRulesManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

using namespace tabwright;

int main(int argc, char **argv)
{
    // Keep the user's own stored rules out of the measurement.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QCoreApplication app(argc, argv);
    const qsizetype cellCount = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1'000'000;

    const QStringList samples = {QStringLiteral("42"), QStringLiteral("Müller"), QStringLiteral("12.50"),
                                 QStringLiteral("jane.doe@example.org"), QString(), QStringLiteral("XIV"),
                                 QStringLiteral("https://example.org/a/b"), QStringLiteral("Main Street 12")};
    QStringList cells;
    cells.reserve(cellCount);
    for (qsizetype i = 0; i < cellCount; ++i)
        cells.append(samples[i % samples.size()]);

    const CSVRulesManager manager;
    QElapsedTimer timer;
    timer.start();
    int transparent = 0;
    for (const QString &cell : cells)
        transparent += manager.colorMatchingString(cell).alpha() == 0;
    const qint64 ns = timer.nsecsElapsed();
    QTextStream(stdout) << cellCount << " cells in " << ns / 1'000'000 << " ms (" << double(ns) / cellCount
                        << " ns per cell), " << transparent << " without background\n";

    CSVRulesManager runaway;
    for (const CSVRulesManager::Rule &rule : runaway.rules())
        runaway.removeRule(rule);
    runaway.addRule(CSVRuleData::ruleWithNameMatchStringUseRegexIgnorCaseCellColorActive(
        QStringLiteral("runaway"), QStringLiteral("^(a+)+$"), true, false, Qt::red, true));
    const QString cell = QString(40, QLatin1Char('a')) + QLatin1Char('b');
    timer.restart();
    for (int i = 0; i < 1000; ++i)
        runaway.colorMatchingString(cell);
    QTextStream(stdout) << "1000 cells under a runaway pattern in " << timer.nsecsElapsed() / 1'000'000 << " ms\n";
    return 0;
}
