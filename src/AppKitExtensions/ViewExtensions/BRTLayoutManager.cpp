/*
 * Builds the shared layout manager on the first line-height question and answers every font's
 * default line height from it; a counter records each build so callers can check that it happens
 * once.
 */
#include "tabwright/AppKitExtensions/ViewExtensions/BRTLayoutManager.h"

#include "tabwright/platform/TextStorage.h"

using namespace tabwright;

namespace {

int buildCount = 0;

struct SharedLayout
{
    SharedLayout()
        : storage(AttributedString(QStringLiteral("Here's")))
        , manager(std::make_shared<BRTLayoutManager>())
    {
        ++buildCount;
        storage.addLayoutManager(manager);
        auto container = std::make_shared<TextContainer>(QSizeF(10000000.0, 10000000.0));
        container->setLineFragmentPadding(0.0);
        manager->addTextContainer(container);
        manager->setUsesScreenFonts(false);
    }

    TextStorage storage;
    std::shared_ptr<BRTLayoutManager> manager;
};

SharedLayout &sharedLayout()
{
    // The function-local static is set up once, on the first call; allocating it without a delete
    // keeps it alive through exit, past static destruction.
    static SharedLayout *shared = new SharedLayout; // never released
    return *shared;
}

} // namespace

double BRTLayoutManager::lineHeightForFont(const QFont &font)
{
    return sharedLayout().manager->defaultLineHeightForFont(font);
}

int BRTLayoutManager::sharedBuildCount()
{
    return buildCount;
}
