#include "BRTLayoutManager.h"

#include "TextStorage.h"

namespace {

int buildCount = 0;

struct SharedLayout
{
    SharedLayout()
        : storage(AttributedString(QStringLiteral("Here's")))
    {
        ++buildCount;
        manager.setTextStorage(&storage);
        TextContainer *container =
            manager.addTextContainer(std::make_unique<TextContainer>(QSizeF(10000000.0, 10000000.0)));
        container->setLineFragmentPadding(0.0);
        manager.setUsesScreenFonts(false);
    }

    TextStorage storage;
    BRTLayoutManager manager;
};

SharedLayout &sharedLayout()
{
    static SharedLayout *shared = new SharedLayout; // never released
    return *shared;
}

} // namespace

double BRTLayoutManager::lineHeightForFont(const QFont &font)
{
    return sharedLayout().manager.defaultLineHeightForFont(font);
}

int BRTLayoutManager::sharedBuildCount()
{
    return buildCount;
}
