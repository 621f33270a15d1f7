// The outside program's own document, a global `Document` named like one of
// the library's headers and one of its classes.
#pragma once

#include "Error.h"

class Document
{
public:
    explicit Document(int rows) : m_rows(rows) {}

    int rows() const { return m_rows; }
    Error lastError;

private:
    int m_rows = 0;
};
