/*
 * Computes a 64-bit digest one piece at a time. add() fills 32-byte stripes, carrying the part
 * that is not yet whole in m_pending from one call to the next. Each whole stripe goes to
 * addStripe, which folds its four 8-byte words into the four lanes. value() is const: it mixes the
 * lanes, the total size and the pending tail into a result without changing any state, so more
 * calls to add() carry on from where the stream was.
 */
#include "tabwright/platform/ContentDigest.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace tabwright {

namespace {

constexpr quint64 Prime1 = 0x9E3779B185EBCA87ULL;
constexpr quint64 Prime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr quint64 Prime3 = 0x165667B19E3779F9ULL;
constexpr quint64 Prime4 = 0x85EBCA77C2B2AE63ULL;
constexpr quint64 Prime5 = 0x27D4EB2F165667C5ULL;

// Every call passes a shift from 1 to 31; a shift of 0 or 64 would shift by the full width.
quint64 rotated(quint64 value, int bits)
{
    return (value << bits) | (value >> (64 - bits));
}

// memcpy allows reads at any alignment, and the little-endian read gives the same digest on every
// byte order.
quint64 read64(const char *at)
{
    quint64 value;
    std::memcpy(&value, at, sizeof value);
    return qFromLittleEndian(value);
}

quint32 read32(const char *at)
{
    quint32 value;
    std::memcpy(&value, at, sizeof value);
    return qFromLittleEndian(value);
}

quint64 round(quint64 accumulator, quint64 input)
{
    return rotated(accumulator + input * Prime2, 31) * Prime1;
}

quint64 merged(quint64 hash, quint64 lane)
{
    return (hash ^ round(0, lane)) * Prime1 + Prime4;
}

} // namespace

void ContentDigest::addStripe(const char *stripe)
{
    // The lanes start with the first whole stripe, so input shorter than 32 bytes takes the other
    // path in value().
    if (!m_lanesStarted) {
        m_lanes[0] = Prime1 + Prime2;
        m_lanes[1] = Prime2;
        m_lanes[2] = 0;
        m_lanes[3] = 0 - Prime1;
        m_lanesStarted = true;
    }
    m_lanes[0] = round(m_lanes[0], read64(stripe));
    m_lanes[1] = round(m_lanes[1], read64(stripe + 8));
    m_lanes[2] = round(m_lanes[2], read64(stripe + 16));
    m_lanes[3] = round(m_lanes[3], read64(stripe + 24));
}

void ContentDigest::add(const char *data, qint64 size)
{
    m_size += size;
    const char *at = data;
    const char *const end = data + size;
    // Example: with 20 bytes pending, adding 50 takes 12 to finish the stripe. Of the 38 left, one
    // stripe of 32 is added and 6 stay pending.
    if (m_pendingSize > 0) {
        const int taken = int(std::min<qint64>(StripeSize - m_pendingSize, size));
        std::memcpy(m_pending + m_pendingSize, at, size_t(taken));
        m_pendingSize += taken;
        at += taken;
        if (m_pendingSize < StripeSize)
            return;
        addStripe(m_pending);
        m_pendingSize = 0;
    }
    for (; end - at >= StripeSize; at += StripeSize)
        addStripe(at);
    m_pendingSize = int(end - at);
    std::memcpy(m_pending, at, size_t(m_pendingSize));
}

quint64 ContentDigest::value() const
{
    quint64 hash;
    if (m_lanesStarted) {
        hash = rotated(m_lanes[0], 1) + rotated(m_lanes[1], 7) + rotated(m_lanes[2], 12) + rotated(m_lanes[3], 18);
        for (const quint64 lane : m_lanes)
            hash = merged(hash, lane);
    } else {
        // Used when fewer than 32 bytes have been added in all.
        hash = Prime5;
    }
    hash += quint64(m_size);
    const char *at = m_pending;
    const char *const end = m_pending + m_pendingSize;
    // The tail is taken 8 bytes at a time, then one 4-byte word, then single bytes. A 13-byte tail
    // gives one of each.
    for (; end - at >= 8; at += 8)
        hash = rotated(hash ^ round(0, read64(at)), 27) * Prime1 + Prime4;
    if (end - at >= 4) {
        hash = rotated(hash ^ (quint64(read32(at)) * Prime1), 23) * Prime2 + Prime3;
        at += 4;
    }
    for (; at < end; ++at)
        hash = rotated(hash ^ (quint64(static_cast<unsigned char>(*at)) * Prime5), 11) * Prime1;
    // The final shifts and multiplies spread every input bit across the whole result.
    hash ^= hash >> 33;
    hash *= Prime2;
    hash ^= hash >> 29;
    hash *= Prime3;
    hash ^= hash >> 32;
    return hash;
}

} // namespace tabwright
