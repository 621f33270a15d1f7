#include "tabwright/FoundationExtensions/CSV/BRTCSVAdditions.h"

namespace BRTCSVAdditions {

void trimString_csv(QString &self, const QString &s)
{
    const qsizetype cut = s.size();
    if (self.size() <= 2 * cut) {
        self.clear();
        return;
    }
    self = self.mid(cut, self.size() - 2 * cut);
}

void replaceOccurrencesOfStringWithString_csv(QString &self, const QString &target,
                                              const QString &replacement)
{
    // Most fields hold no occurrence; finding none is much cheaper than a replace.
    if (target.isEmpty() || !self.contains(target))
        return;
    self.replace(target, replacement, Qt::CaseSensitive);
}

} // namespace BRTCSVAdditions
