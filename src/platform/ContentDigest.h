// A fast 64-bit digest of contents that arrive in pieces of any size, whose
// value can be taken at any point and adding go on (the xxHash64 scheme). A
// write in place notes it as it goes, so that the file can be checked later
// against what was written; a large save costs little extra. It tells
// contents apart; it does not stand against someone who makes two contents
// alike on purpose.
#pragma once

#include <QtGlobal>

namespace tabwright {

class ContentDigest
{
public:
    void add(const char *data, qint64 size);
    // The digest of everything added so far.
    quint64 value() const;
    qint64 size() const { return m_size; }

private:
    static constexpr int StripeSize = 32;
    void addStripe(const char *stripe);

    quint64 m_lanes[4] = {};
    bool m_lanesStarted = false;
    qint64 m_size = 0;
    // The start of a stripe not yet whole.
    char m_pending[StripeSize] = {};
    int m_pendingSize = 0;
};

} // namespace tabwright
