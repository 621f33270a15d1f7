/*
 * Checks the uniform type table. Conformance includes indirect parents, so comma-separated values
 * conform to delimited values, text and data, but not to plain text. A filename extension maps to
 * its preferred identifier.
 */
#include "tabwright/platform/UniformTypes.h"

#include <gtest/gtest.h>

using namespace tabwright;

namespace {

TEST(UniformTypes, Conformance)
{
    struct Case { QString type, conformsTo; bool expected; };
    // The last two rows show that an unlisted identifier conforms only to itself.
    const Case cases[] = {
        {"public.comma-separated-values-text", "public.comma-separated-values-text", true},
        {"public.comma-separated-values-text", "public.delimited-values-text", true},
        {"public.comma-separated-values-text", "public.text", true},
        {"public.comma-separated-values-text", "public.data", true},
        {"public.comma-separated-values-text", "public.plain-text", false},
        {"public.utf8-plain-text", "public.text", true},
        {"public.text", "public.plain-text", false},
        {"public.png", "public.text", false},
        {"com.example.own", "com.example.own", true},
        {"com.example.own", "public.data", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UniformTypes::typeConformsTo(c.type, c.conformsTo), c.expected)
            << qPrintable(c.type + " -> " + c.conformsTo);
}

TEST(UniformTypes, ByFilenameExtension)
{
    struct Case { QString extension, expected; };
    // Extensions match regardless of case, and an unknown extension gives an empty identifier.
    const Case cases[] = {
        {"csv", "public.comma-separated-values-text"}, {"CSV", "public.comma-separated-values-text"},
        {"txt", "public.plain-text"}, {"tsv", "public.tab-separated-values-text"}, {"xyz", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UniformTypes::preferredIdentifierForFilenameExtension(c.extension), c.expected)
            << qPrintable(c.extension);
}

} // namespace
