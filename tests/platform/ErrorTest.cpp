/*
 * Checks that an Error keeps the domain, code, description and shared cause it is built with, and
 * that ProgrammerError::raise throws a ProgrammerError whose name and reason come back as given,
 * with the reason unchanged.
 */
#include "tabwright/platform/Error.h"
#include "tabwright/platform/ProgrammerError.h"

#include <gtest/gtest.h>

using namespace tabwright;

TEST(Error, CarriesDomainCodeDescriptionAndCause)
{
    auto cause = std::make_shared<Error>("io", 5, "disk full");
    Error error("net.brightmoor.net", 1, "Unable to read from input stream", cause);
    EXPECT_EQ(error.domain(), "net.brightmoor.net");
    EXPECT_EQ(error.code(), 1);
    EXPECT_EQ(error.localizedDescription(), "Unable to read from input stream");
    ASSERT_NE(error.underlyingError(), nullptr);
    EXPECT_EQ(error.underlyingError()->localizedDescription(), "disk full");
}

TEST(ProgrammerError, KeepsNameAndExactReason)
{
    try {
        ProgrammerError::raise(InvalidArgumentException, "; cannot be used as a delimiter");
        // Reached only if raise returns instead of throwing.
        FAIL();
    } catch (const ProgrammerError &e) {
        EXPECT_EQ(e.name(), "NSInvalidArgumentException");
        EXPECT_EQ(e.reason(), "; cannot be used as a delimiter");
    }
}
