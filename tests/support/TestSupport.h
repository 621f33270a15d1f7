// Helpers shared by every test suite.
#pragma once

#include <QByteArray>
#include <QString>

namespace TestSupport {

// A folder of the temporary directory that lives for the whole test run.
QString scratchDirectory();

// Writes bytes to a new file in the scratch folder and returns its path.
QString writeScratchFile(const QString &name, const QByteArray &bytes);

} // namespace TestSupport
