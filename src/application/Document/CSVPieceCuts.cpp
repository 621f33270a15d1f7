// How the cuts are found
//
// Why a pass over the file: a cut guessed after any line feed falls inside
// a quoted stretch as soon as quoted fields hold line breaks, which real
// exports often have; the pieces were then read in vain and the file read
// again on one thread, four times slower. The other way out, reading every
// piece from both possible start states and keeping the one that chains,
// reads each piece twice (reading the rows is nearly all of an open's work)
// and holds two sets of rows. Measured on 1,000,000 rows x 10 fields
// (114 MB), this pass takes some 25 ms of processor time on one thread (the
// bytes in memory), against some 450 ms for reading the rows; on 8 threads
// an eighth of it each. Reading the bytes a second time from the system
// costs about as much again, so the reading first tries the cuts that a
// glance at a few lines makes likely (CSVLikelyCuts), and comes here where
// there are none or one of them was no cut. A file that cannot be cut at
// all is known here, before any more pieces are read.
//
// What it follows: the reader's machine reduced to what decides whether a
// line has ended. A character is one of quote, backslash, a "#" standing
// alone, line break (LF, VT, FF, CR, CR LF, U+0085, U+2028, U+2029) or
// anything else (the delimiter included: it changes none of this; and the
// backslash in files where it escapes nothing). The state
// is: at a line's start (after a line end, or at the file's start), in a
// comment line, or in a line with three flags: inside a quoted stretch, an
// escape pending, the last character a line break. The rules are the
// reader's (processNextCharacter): a quote toggles the stretch unless an
// escape is pending, which it uses up; a backslash starts an escape or uses
// one up; any other character uses up a pending escape, except a line break
// that would end the line, which leaves the escape pending; a line break
// that follows no line break ends the line when no stretch and no escape is
// open; a "#" alone at a line's start makes a comment line, which the next
// line break ends. A place right after a line feed where the state is "at a
// line's start, after a line end" is a cut.
//
// Characters are grapheme clusters, as for the reader. Line breaks never
// join another character. An ASCII character joins the one before it only
// when that is a prepend character (then the quote, backslash or "#" is no
// longer one; but where a backslash escapes nothing the quote stands
// alone), and the marks after it join it (so a backslash keeps its escape
// past them, and a "#" with a mark is no comment). The pass looks at those
// neighbours only where a quote, backslash or "#" has a non-ASCII byte next
// to it.
//
// How it runs: the file is split into one region per thread, each starting
// right after a line feed. A region's start state is not known while it is
// scanned, so each region follows all six possible start states side by
// side (most of them meet within a few characters, and are followed as one
// from there; "inside" and "outside a quoted stretch" usually run side by
// side to the region's end), noting for each the state at its end and its
// first cut. Chaining the regions' end states from the file's start then
// gives each region's true state and its first cut. The bytes between the
// characters that matter are skipped sixteen at a time, and blocks of 64
// bytes holding no more than quotes and line feeds or CR LF (most of a
// file) are taken at once from bit masks: the quotes' running parity tells
// which line feeds lie outside a stretch; once every start state has its
// first cut, such a block only has its quotes counted. Each thread reads its
// region a small chunk at a time: the file is never copied whole, nor
// mapped (entering its pages costs more than reading them where mapping is
// slow, as in virtual machines).
#include "tabwright/application/Document/CSVPieceCuts.h"

#include "tabwright/platform/ParallelTasks.h"
#include "tabwright/platform/PosixFile.h"

#include <QFile>

#include <functional>

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace CSVPieceCuts {

namespace {

// A line feed (alone or ending CR LF) is the line break after which a cut
// may go.
enum class Kind : quint8 { Quote, Backslash, Hash, LineBreak, Other, LineFeed };
constexpr int kKinds = 6;

// The states. 0 and 1 are a line's start, 2 a comment line, 3 + flags a
// line begun.
constexpr quint8 kAfterLineEnd = 0;
constexpr quint8 kFileStart = 1;
constexpr quint8 kComment = 2;
constexpr quint8 kInLine = 3;
constexpr quint8 kQuoted = 1;
constexpr quint8 kEscaped = 2;
constexpr quint8 kAfterBreak = 4;
constexpr int kStateCount = kInLine + 8;

// The states a region may start in: right after a line feed, or at the
// file's start.
constexpr quint8 inLine(int flags)
{
    return quint8(kInLine + flags);
}

constexpr std::array<quint8, 6> kStartStates{kAfterLineEnd,
                                             kFileStart,
                                             inLine(kAfterBreak),
                                             inLine(kAfterBreak | kQuoted),
                                             inLine(kAfterBreak | kEscaped),
                                             inLine(kAfterBreak | kQuoted | kEscaped)};
constexpr int kLanes = int(kStartStates.size());

constexpr quint8 next(quint8 state, Kind kind)
{
    if (kind == Kind::LineFeed)
        kind = Kind::LineBreak;
    const bool isBreak = kind == Kind::LineBreak;
    if (state == kAfterLineEnd || state == kFileStart) {
        if (kind == Kind::Hash)
            return kComment;
        // The line begins with this character.
        state = inLine(state == kAfterLineEnd ? kAfterBreak : 0);
    }
    if (state == kComment)
        return isBreak ? kAfterLineEnd : kComment;
    const quint8 flags = state - kInLine;
    const bool quoted = flags & kQuoted;
    const bool escaped = flags & kEscaped;
    const bool endsLine = isBreak && !(flags & kAfterBreak);
    bool nowQuoted = quoted;
    bool nowEscaped = false;
    if (escaped) {
        nowEscaped = endsLine;   // a line break that would end the line keeps the escape
    } else if (kind == Kind::Quote) {
        nowQuoted = !quoted;
    } else if (kind == Kind::Backslash) {
        nowEscaped = true;
    } else if (endsLine && !quoted) {
        return kAfterLineEnd;
    }
    return inLine((nowQuoted ? kQuoted : 0) | (nowEscaped ? kEscaped : 0) | (isBreak ? kAfterBreak : 0));
}

struct Transitions
{
    quint8 to[kKinds][kStateCount];
};

constexpr Transitions kTransitions = [] {
    Transitions table{};
    for (int kind = 0; kind < kKinds; ++kind)
        for (int state = 0; state < kStateCount; ++state)
            table.to[kind][state] = next(quint8(state), Kind(kind));
    return table;
}();

// Bytes [offset, end) of bytes that are `size` long: all of them when they
// are in memory, a window of them when a file is read piece by piece.
struct Window
{
    const uchar *data;
    qint64 offset;
    qint64 end;
    qint64 size;
    bool backslashEscapes;   // else a backslash is a character like any other

    uchar operator[](qint64 at) const { return data[at - offset]; }
    const uchar *pointer(qint64 at) const { return data + (at - offset); }
    // Whether bytes past the window's end exist that it does not hold.
    bool cutShort(qint64 at) const { return at >= end && end < size; }
};

// Bytes the pass stops at: quote, "#", backslash, LF to CR, and the first
// bytes of U+0085 (C2 85) and of U+2028 and U+2029 (E2 80 A8, E2 80 A9).
inline bool stopsAt(uchar b)
{
    return b == '"' || b == '#' || b == '\\' || (b >= 0x0A && b <= 0x0D) || b == 0xC2 || b == 0xE2;
}

// The first byte in [from, to) the pass stops at, or `to`.
inline qint64 nextStop(const Window &w, qint64 from, qint64 to)
{
    // Offsets from the window's start.
    const uchar *s = w.data;
    from -= w.offset;
    to -= w.offset;
#if defined(__SSE2__)
    const __m128i quoteOrHash = _mm_set1_epi8('"');   // 0x22 and 0x23 once the low bit is dropped
    const __m128i lowBitOff = _mm_set1_epi8(char(0xFE));
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i c2 = _mm_set1_epi8(char(0xC2));
    const __m128i e2 = _mm_set1_epi8(char(0xE2));
    // LF to CR are the bytes that land below -0x80 + 4 once shifted.
    const __m128i shift = _mm_set1_epi8(char(-0x0A - 0x80));
    const __m128i breakLimit = _mm_set1_epi8(char(-0x80 + 4));
    while (from + 16 <= to) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + from));
        const __m128i stops = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(_mm_and_si128(bytes, lowBitOff), quoteOrHash),
                         _mm_cmpeq_epi8(bytes, backslash)),
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, c2), _mm_cmpeq_epi8(bytes, e2)),
                         _mm_cmplt_epi8(_mm_add_epi8(bytes, shift), breakLimit)));
        if (const unsigned bits = unsigned(_mm_movemask_epi8(stops)))
            return w.offset + from + std::countr_zero(bits);
        from += 16;
    }
#endif
    while (from < to && !stopsAt(s[from]))
        ++from;
    return w.offset + from;
}

// The code point whose UTF-8 form begins at `at`, and its length; bytes
// that are no such form count as one character of their own (the reader
// stops at them anyway).
char32_t codePointAt(const Window &w, qint64 at, int &length)
{
    const uchar lead = w[at];
    length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length == 1 || at + length > w.end) {
        length = 1;
        return lead;
    }
    char32_t codePoint = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k)
        codePoint = (codePoint << 6) | (w[at + k] & 0x3F);
    return codePoint;
}

int graphemeClass(char32_t codePoint)
{
    return u_getIntPropertyValue(UChar32(codePoint), UCHAR_GRAPHEME_CLUSTER_BREAK);
}

// Whether the character before `at` (an ASCII byte after a non-ASCII one)
// is a prepend character, which the ASCII character then joins.
bool followsPrepend(const Window &w, qint64 at)
{
    qint64 lead = at - 1;
    while (lead > w.offset && at - lead < 4 && (w[lead] & 0xC0) == 0x80)
        --lead;
    int length = 0;
    const char32_t codePoint = codePointAt(w, lead, length);
    return lead + length == at && graphemeClass(codePoint) == U_GCB_PREPEND;
}

// Past the marks that join the ASCII character before `at`. Sets
// `cutShort` when they run past the window.
qint64 pastJoiningMarks(const Window &w, qint64 at, bool &cutShort)
{
    while (at < w.end && w[at] >= 0x80) {
        int length = 0;
        const int joins = graphemeClass(codePointAt(w, at, length));
        if (joins != U_GCB_EXTEND && joins != U_GCB_ZWJ && joins != U_GCB_SPACING_MARK)
            break;
        at += length;
    }
    // A mark cut off by the window's end reads as one byte too.
    cutShort = cutShort || w.cutShort(at + 4);
    return at;
}

// Calls event(kind, end) for the characters that begin in [from, to), `end`
// being where the character ends; a run of other characters is one event.
// Answers where the last of them ends.
// Sets `cutShort` when a character reaches past the window.
template<typename Event>
qint64 forEachCharacter(const Window &w, qint64 from, qint64 to, Event &&event, bool &cutShort)
{
    const qint64 size = w.end;   // within the window's bytes
    qint64 at = from;
    bool other = false;   // other characters since the last event
    while (at < to) {
        const qint64 j = nextStop(w, at, to);
        other |= j > at;
        if (j >= to) {
            at = to;
            break;
        }
        const uchar b = w[j];
        Kind kind = Kind::LineBreak;
        cutShort = cutShort || w.cutShort(j + 3);
        qint64 end = j + 1;
        switch (b) {
        case '\\':
            if (!w.backslashEscapes) {
                kind = Kind::Other;
                break;
            }
            [[fallthrough]];
        case '"':
        case '#':
            // Where a backslash escapes nothing, the quote stands alone.
            if (j > 0 && w[j - 1] >= 0x80 && !(b == '"' && !w.backslashEscapes) && followsPrepend(w, j)) {
                kind = Kind::Other;
                break;
            }
            kind = b == '"' ? Kind::Quote : b == '\\' ? Kind::Backslash : Kind::Hash;
            // Marks after a quote change nothing; after a backslash they
            // belong to it, and a "#" with them is no comment.
            if (b != '"' && j + 1 < size && w[j + 1] >= 0x80) {
                end = pastJoiningMarks(w, j + 1, cutShort);
                if (kind == Kind::Hash && end > j + 1)
                    kind = Kind::Other;
            }
            break;
        case '\r':
            if (j + 1 < size && w[j + 1] == '\n') {
                kind = Kind::LineFeed;
                end = j + 2;
            }
            break;
        case '\n':
            kind = Kind::LineFeed;
            break;
        case 0xC2:
            if (j + 1 >= size || w[j + 1] != 0x85)
                kind = Kind::Other;
            else
                end = j + 2;
            break;
        case 0xE2:
            if (j + 2 >= size || w[j + 1] != 0x80 || (w[j + 2] != 0xA8 && w[j + 2] != 0xA9))
                kind = Kind::Other;
            else
                end = j + 3;
            break;
        default:   // VT, FF
            break;
        }
        if (kind == Kind::Other) {
            other = true;
            at = end;
            continue;
        }
        if (other) {
            event(Kind::Other, j);
            other = false;
        }
        event(kind, end);
        at = end;
    }
    if (other)
        event(Kind::Other, at);
    return at;
}

// The bytes of a 64-byte block the block scans tell apart, one bit each.
// With `Breaks` line feeds and CRs are told apart; without, only quotes
// are, and a CR is slow too.
struct BlockBits
{
    quint64 quotes = 0;
    quint64 lineFeeds = 0;
    quint64 carriageReturns = 0;
    quint64 nonAscii = 0;
    bool slow = false;   // a backslash, "#", VT, FF (CR), or C2 or E2 (which may begin a line break)
};

template<bool Breaks>
BlockBits bitsOf(const uchar *s)
{
    BlockBits bits;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i hash = _mm_set1_epi8('#');
    // C2 and E2 are the bytes that equal C2 with bit 5 dropped; VT, FF (and
    // CR) the bytes that land below -0x80 + 2 (3) once shifted by -0x0B - 0x80.
    const __m128i bit5Off = _mm_set1_epi8(char(0xDF));
    const __m128i c2 = _mm_set1_epi8(char(0xC2));
    const __m128i shift = _mm_set1_epi8(char(-0x0B - 0x80));
    const __m128i breakLimit = _mm_set1_epi8(char(-0x80 + (Breaks ? 2 : 3)));
    __m128i slow = _mm_setzero_si128();
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 16 * part));
        const auto mask = [&](__m128i matches) { return quint64(unsigned(_mm_movemask_epi8(matches))) << (16 * part); };
        bits.quotes |= mask(_mm_cmpeq_epi8(bytes, quote));
        if constexpr (Breaks) {
            bits.lineFeeds |= mask(_mm_cmpeq_epi8(bytes, lineFeed));
            bits.carriageReturns |= mask(_mm_cmpeq_epi8(bytes, carriageReturn));
        }
        bits.nonAscii |= mask(bytes);
        slow = _mm_or_si128(
            slow, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, backslash), _mm_cmpeq_epi8(bytes, hash)),
                               _mm_or_si128(_mm_cmpeq_epi8(_mm_and_si128(bytes, bit5Off), c2),
                                            _mm_cmplt_epi8(_mm_add_epi8(bytes, shift), breakLimit))));
    }
    bits.slow = _mm_movemask_epi8(slow) != 0;
#else
    for (int i = 0; i < 64; ++i) {
        const uchar b = s[i];
        const quint64 bit = quint64(1) << i;
        bits.quotes |= b == '"' ? bit : 0;
        if constexpr (Breaks) {
            bits.lineFeeds |= b == '\n' ? bit : 0;
            bits.carriageReturns |= b == '\r' ? bit : 0;
        }
        bits.nonAscii |= b >= 0x80 ? bit : 0;
        bits.slow = bits.slow || b == '\\' || b == '#' || b == '\v' || b == '\f' || (!Breaks && b == '\r')
                    || b == 0xC2 || b == 0xE2;
    }
#endif
    return bits;
}

// Bit i: the parity of the bits up to and including i.
inline quint64 prefixParity(quint64 bits)
{
    bits ^= bits << 1;
    bits ^= bits << 2;
    bits ^= bits << 4;
    bits ^= bits << 8;
    bits ^= bits << 16;
    bits ^= bits << 32;
    return bits;
}

// A region followed from every start state at once.
struct Region
{
    qint64 begin = 0;
    qint64 end = 0;
    bool complete = false;   // followed to its end
    std::array<quint8, kLanes> endState{};
    std::array<qint64, kLanes> firstCut{};
};

// Right after a line end, or in a line with no escape pending: the states
// the block scans take.
constexpr std::array<bool, kStateCount> kPlainState = [] {
    std::array<bool, kStateCount> plain{};
    for (int state = 0; state < kStateCount; ++state)
        plain[size_t(state)] = state == kAfterLineEnd || (state >= kInLine && !((state - kInLine) & kEscaped));
    return plain;
}();

// The states inside a quoted stretch.
constexpr std::array<bool, kStateCount> kQuotedState = [] {
    std::array<bool, kStateCount> quoted{};
    for (int state = kInLine; state < kStateCount; ++state)
        quoted[size_t(state)] = (state - kInLine) & kQuoted;
    return quoted;
}();

// Whether `bits` holds an odd number of ones (the parity instruction where
// there is no population count).
inline bool oddBitCount(quint64 bits)
{
#if defined(__GNUC__)
    return __builtin_parityll(bits);
#else
    return std::popcount(bits) & 1;
#endif
}

// What the lanes of a region hold while it is scanned. Lanes that reach the
// same state go on alike from there: they share a track, which is stepped
// once for all of them. Most lanes soon do (after a line end outside a
// quoted stretch, all but those that began inside one), so that a region is
// mostly followed on two tracks, not six.
struct Lanes
{
    std::array<quint8, kLanes> state = kStartStates;   // of each track, the first `tracks`
    std::array<quint8, kLanes> track{0, 1, 2, 3, 4, 5}; // of each lane
    int tracks = kLanes;
    std::array<qint64, kLanes> firstCut;                // of each lane
    int cutsMissing = kLanes;

    // The line ended right before `cut` on `onTrack`.
    void noteCut(int onTrack, qint64 cut)
    {
        for (int lane = 0; lane < kLanes; ++lane) {
            if (track[size_t(lane)] == onTrack && firstCut[size_t(lane)] < 0) {
                firstCut[size_t(lane)] = cut;
                --cutsMissing;
            }
        }
    }
    bool plain = false;   // every track in a state the block scans take

    // After the tracks were stepped: joins those that reached the same
    // state, and notes whether the block scans can take the next block.
    void settle()
    {
        joinTracks();
        plain = true;
        for (int k = 0; k < tracks; ++k)
            plain = plain && kPlainState[state[size_t(k)]];
    }
    // Joins the tracks that reached the same state.
    void joinTracks()
    {
        for (int later = tracks - 1; later > 0; --later) {
            for (int earlier = 0; earlier < later; ++earlier) {
                if (state[size_t(earlier)] != state[size_t(later)])
                    continue;
                --tracks;
                state[size_t(later)] = state[size_t(tracks)];
                for (quint8 &lane : track) {
                    if (lane == later)
                        lane = quint8(earlier);
                    else if (lane == tracks)
                        lane = quint8(later);
                }
                break;
            }
        }
    }
    std::array<quint8, kLanes> laneStates() const
    {
        std::array<quint8, kLanes> states;
        for (int lane = 0; lane < kLanes; ++lane)
            states[size_t(lane)] = state[track[size_t(lane)]];
        return states;
    }
};

// The commonest block: 64 bytes in which only quotes, line feeds and CRs
// (not the last byte) matter, no quote follows a non-ASCII byte, and no
// track has an escape pending or a comment open (the caller checks that).
// Then a line break ends a
// line where the quotes before it are even (odd when the track began inside
// a stretch) and no line break stands right before it, which bit masks give
// for all 64 bytes at once. False, changing nothing, for any other block.
bool scanPlainBlock(const Window &w, qint64 at, Lanes &lanes)
{
    const BlockBits bits = bitsOf<true>(w.pointer(at));
    const quint64 afterNonAscii = (bits.nonAscii << 1) | (at > 0 && w[at - 1] >= 0x80 ? 1 : 0);
    if (bits.slow || (bits.quotes & afterNonAscii) || (bits.carriageReturns >> 63))
        return false;
    const quint64 breaks = bits.lineFeeds | bits.carriageReturns;
    const quint64 crLineFeeds = bits.lineFeeds & (bits.carriageReturns << 1);
    const quint64 loneLineFeeds = bits.lineFeeds & ~crLineFeeds;
    const quint64 quoteParity = prefixParity(bits.quotes);
    const bool oddQuotes = oddBitCount(bits.quotes);
    const quint8 endsAfterBreak = (breaks >> 63) ? kAfterBreak : 0;
    for (int k = 0; k < lanes.tracks; ++k) {
        quint8 &state = lanes.state[size_t(k)];
        // Right after a line end is as a line begun with a line break: no
        // "#" comes to tell them apart.
        const quint8 flags = state == kAfterLineEnd ? kAfterBreak : quint8(state - kInLine);
        const bool quoted = flags & kQuoted;
        // Bit i: the character before byte i is a line break; for CR LF,
        // the character before its CR counts.
        const quint64 previousIsBreak = (breaks << 1) | ((flags & kAfterBreak) ? 1 : 0);
        const quint64 afterBreak = (loneLineFeeds & previousIsBreak) | (crLineFeeds & (previousIsBreak << 1));
        const quint64 inside = quoted ? ~quoteParity : quoteParity;
        const quint64 lineEnds = bits.lineFeeds & ~inside & ~afterBreak;
        if (lineEnds && lanes.cutsMissing > 0)
            lanes.noteCut(k, at + std::countr_zero(lineEnds) + 1);
        state = (lineEnds >> 63) ? kAfterLineEnd : inLine((quoted != oddQuotes ? kQuoted : 0) | endsAfterBreak);
    }
    lanes.settle();
    return true;
}

// Once every lane has its first cut, only the states at the region's end
// are still wanted, and within a block free of everything but quotes, line
// feeds and other characters no line end changes what follows (no "#" comes
// to open a comment, no escape is pending): a track's stretch toggles with
// each quote, and its state at the block's end follows from that and the
// block's last two bytes. So a run of such blocks needs no more than its
// quotes counted, and the tracks are stepped once at its end. Answers the
// bytes of the run, whole blocks of [at, end); 0, changing nothing, when
// the first block is no such block.
qint64 scanQuotesOnlyBlocks(const Window &w, qint64 at, qint64 end, Lanes &lanes)
{
    bool oddQuotes = false;
    bool afterNonAscii = at > 0 && w[at - 1] >= 0x80;
    qint64 block = at;
    for (; end - block >= 64; block += 64) {
        const BlockBits bits = bitsOf<false>(w.pointer(block));
        if (bits.slow || (bits.quotes & ((bits.nonAscii << 1) | quint64(afterNonAscii))))
            break;
        oddQuotes ^= oddBitCount(bits.quotes);
        afterNonAscii = bits.nonAscii >> 63;
    }
    if (block == at)
        return 0;
    const uchar *last = w.pointer(block - 64);
    // Outside a stretch, a line feed at the end ends the line unless
    // another one stands right before it.
    const bool endsWithLineFeed = last[63] == '\n';
    const quint8 outside = !endsWithLineFeed ? inLine(0) : last[62] == '\n' ? inLine(kAfterBreak) : kAfterLineEnd;
    const quint8 inside = inLine(kQuoted | (endsWithLineFeed ? kAfterBreak : 0));
    for (int k = 0; k < lanes.tracks; ++k) {
        quint8 &state = lanes.state[size_t(k)];
        state = kQuotedState[state] != oddQuotes ? inside : outside;
    }
    lanes.settle();
    return block - at;
}

// Window sources: the bytes of a region, a chunk at a time, each chunk with
// a few bytes before it and a margin after it for the characters that
// reach past it.
// A chunk small enough to stay in the core's own cache between the read
// that copies it there and the scan: a larger one goes out to memory and
// back, and its fresh pages fault in one by one.
constexpr qint64 kBefore = 8;
constexpr qint64 kMargin = 4096;
constexpr qint64 kChunk = qint64(64) << 10;

class MemorySource
{
public:
    MemorySource(QByteArrayView bytes, bool backslashEscapes) : m_bytes(bytes), m_backslashEscapes(backslashEscapes) {}
    qint64 size() const { return m_bytes.size(); }
    std::optional<Window> window(qint64, qint64) const
    {
        return Window{reinterpret_cast<const uchar *>(m_bytes.data()), 0, m_bytes.size(), m_bytes.size(),
                      m_backslashEscapes};
    }
    qint64 placeAfterLineFeed(qint64 from, qint64 to) const
    {
        const qint64 searchFrom = std::max<qint64>(0, from - 1);
        if (to - 1 <= searchFrom)
            return -1;
        const void *found = std::memchr(m_bytes.data() + searchFrom, '\n', size_t(to - 1 - searchFrom));
        return found ? static_cast<const char *>(found) - m_bytes.data() + 1 : -1;
    }

private:
    QByteArrayView m_bytes;
    bool m_backslashEscapes;
};

// Reads the file into one buffer of its own per source: no copy of the file
// is made, and the pages the system keeps it in are not mapped (which costs
// more than reading them where mapping is slow, as in virtual machines).
class FileSource
{
public:
    FileSource(const QString &path, qint64 size, bool backslashEscapes, const std::function<bool()> &shouldStop)
        : m_file(path), m_size(size), m_backslashEscapes(backslashEscapes), m_shouldStop(shouldStop)
    {
    }
    bool open() { return m_file.open(QIODevice::ReadOnly) && !m_file.isSequential(); }
    qint64 size() const { return m_size; }
    std::optional<Window> window(qint64 from, qint64 to)
    {
        if (stopped())
            return std::nullopt;
        const qint64 begin = std::max<qint64>(0, from - kBefore);
        const qint64 end = std::min(m_size, to + kMargin);
        m_buffer.resize(end - begin);
        if (!readAt(begin, m_buffer.data(), end - begin))
            return std::nullopt;
        return Window{reinterpret_cast<const uchar *>(m_buffer.constData()), begin, end, m_size, m_backslashEscapes};
    }
    qint64 placeAfterLineFeed(qint64 from, qint64 to)
    {
        for (qint64 at = std::max<qint64>(0, from - 1); at < to - 1; at += kChunk) {
            if (stopped())
                return -1;
            const qint64 end = std::min(to - 1, at + kChunk);
            m_buffer.resize(end - at);
            if (!readAt(at, m_buffer.data(), end - at))
                return -1;
            const qsizetype found = m_buffer.indexOf('\n');
            if (found >= 0)
                return at + found + 1;
        }
        return -1;
    }

private:
    bool stopped() const { return m_shouldStop && m_shouldStop(); }
    // One call where a seek and a read take two: a scan reads thousands of
    // chunks, and each call into the system costs most where that is slow,
    // as in virtual machines.
    bool readAt(qint64 offset, char *into, qint64 count)
    {
        int error = 0;
        return PosixFile::readAt(m_file.handle(), into, count, offset, &error) == count;
    }

    QFile m_file;
    qint64 m_size;
    bool m_backslashEscapes;
    const std::function<bool()> &m_shouldStop;
    QByteArray m_buffer;
};

// Follows the characters of [from, to) chunk by chunk, the lanes stepped by
// `step` or, for runs of plain blocks, by `plainBlocks` (which answers the
// bytes it took, none when the block at `at` is not plain). False when the
// bytes could not be read or a character reached past its window.
template<typename Source, typename Step, typename PlainBlocks>
bool followRegion(Source &source, qint64 from, qint64 to, Step &&step, PlainBlocks &&plainBlocks)
{
    qint64 at = from;
    while (at < to) {
        const qint64 chunkEnd = std::min(to, at + kChunk);
        const std::optional<Window> window = source.window(at, chunkEnd);
        if (!window)
            return false;
        bool cutShort = false;
        while (at < chunkEnd) {
            const qint64 taken = chunkEnd - at >= 64 ? plainBlocks(*window, at, chunkEnd) : 0;
            if (taken > 0)
                at += taken;
            else
                at = forEachCharacter(*window, at, std::min(at + 64, chunkEnd), step, cutShort);
        }
        if (cutShort)
            return false;
    }
    return true;
}

template<typename Source>
void scan(Source &source, Region &region)
{
    Lanes lanes;
    lanes.firstCut.fill(-1);
    for (int k = 0; k < lanes.tracks; ++k) {
        if (lanes.state[size_t(k)] == kAfterLineEnd && region.begin > 0)
            lanes.noteCut(k, region.begin);
    }
    lanes.settle();
    const auto step = [&](Kind kind, qint64 end) {
        const quint8 *to = kTransitions.to[int(kind)];
        for (int k = 0; k < lanes.tracks; ++k)
            lanes.state[size_t(k)] = to[lanes.state[size_t(k)]];
        if (lanes.cutsMissing > 0 && kind == Kind::LineFeed) {
            for (int k = 0; k < lanes.tracks; ++k) {
                if (lanes.state[size_t(k)] == kAfterLineEnd)
                    lanes.noteCut(k, end);
            }
        }
        lanes.settle();
    };
    const auto plainBlocks = [&](const Window &window, qint64 at, qint64 end) -> qint64 {
        if (!lanes.plain)
            return 0;
        if (lanes.cutsMissing == 0) {
            if (const qint64 taken = scanQuotesOnlyBlocks(window, at, end, lanes))
                return taken;
        }
        return scanPlainBlock(window, at, lanes) ? 64 : 0;
    };
    region.complete = followRegion(source, region.begin, region.end, step, plainBlocks);
    region.endState = lanes.laneStates();
    region.firstCut = lanes.firstCut;
}

int laneOf(quint8 state)
{
    return int(std::find(kStartStates.begin(), kStartStates.end(), state) - kStartStates.begin());
}

// The regions, one per thread, each beginning right after a line feed; one
// that holds none joins the region before it.
template<typename Source>
std::vector<Region> regionsOf(Source &source, int threads)
{
    const qint64 size = source.size();
    // The reader drops a byte order mark at the start: no character.
    qint64 start = 0;
    if (const std::optional<Window> head = size >= 3 ? source.window(0, 3) : std::nullopt)
        start = (*head)[0] == 0xEF && (*head)[1] == 0xBB && (*head)[2] == 0xBF ? 3 : 0;
    std::vector<Region> regions;
    regions.push_back({start, size});
    const int count = std::max(1, threads);
    for (int k = 1; k < count; ++k) {
        const qint64 nominal = std::max(size * k / count, regions.back().begin + 1);
        const qint64 begin = source.placeAfterLineFeed(nominal, size + 1);
        if (begin < 0 || begin >= size)
            break;
        regions.back().end = begin;
        regions.push_back({begin, size});
    }
    return regions;
}

// Each region's true start state, from the file's start on (a region ends
// right after a line feed, so its end state is a start state), and the
// first cut at or after each region's start. A region not followed to its
// end leaves no cut from there on.
struct Chain
{
    std::vector<quint8> startState;
    std::vector<qint64> cutFromRegion;   // one more, -1, at the end
};

Chain chain(const std::vector<Region> &regions)
{
    Chain result;
    result.startState.resize(regions.size());
    std::vector<int> lane(regions.size(), kLanes);
    quint8 state = kFileStart;
    size_t known = 0;
    for (; known < regions.size() && regions[known].complete; ++known) {
        result.startState[known] = state;
        lane[known] = laneOf(state);
        if (lane[known] == kLanes)
            break;
        state = regions[known].endState[size_t(lane[known])];
    }
    result.cutFromRegion.assign(regions.size() + 1, -1);
    for (size_t k = std::min(known, regions.size()); k-- > 0;) {
        const qint64 cut = lane[k] < kLanes ? regions[k].firstCut[size_t(lane[k])] : -1;
        result.cutFromRegion[k] = cut >= 0 ? cut : result.cutFromRegion[k + 1];
    }
    return result;
}

template<typename Source>
std::vector<Region> scannedRegions(Source &source, int threads, const std::function<void(Region &)> &scanOne)
{
    std::vector<Region> regions = regionsOf(source, threads);
    ParallelTasks::runRethrowingFirstError(int(regions.size()), [&](int k) { scanOne(regions[size_t(k)]); });
    return regions;
}

} // namespace

std::vector<qint64> firstCutsFrom(QByteArrayView bytes, const std::vector<qint64> &from, int threads,
                                  bool backslashEscapes)
{
    MemorySource source(bytes, backslashEscapes);
    const std::vector<Region> regions =
        scannedRegions(source, threads, [&](Region &region) { scan(source, region); });
    const Chain chained = chain(regions);

    // Places inside a region (other than right at its start) take the
    // region's cuts, listed once from its true start state.
    std::vector<std::vector<qint64>> cutsWithin(regions.size());
    std::vector<bool> listed(regions.size(), false);
    const auto cutsOf = [&](size_t k) -> const std::vector<qint64> & {
        if (!listed[k]) {
            listed[k] = true;
            quint8 at = chained.startState[k];
            const auto step = [&](Kind kind, qint64 end) {
                at = kTransitions.to[int(kind)][at];
                if (at == kAfterLineEnd && kind == Kind::LineFeed)
                    cutsWithin[k].push_back(end);
            };
            const auto noPlainBlocks = [](const Window &, qint64, qint64) { return qint64(0); };
            followRegion(source, regions[k].begin, regions[k].end, step, noPlainBlocks);
        }
        return cutsWithin[k];
    };

    std::vector<qint64> cuts;
    cuts.reserve(from.size());
    size_t k = 0;
    for (const qint64 place : from) {
        while (k + 1 < regions.size() && regions[k + 1].begin <= place)
            ++k;
        const Region &region = regions[k];
        if (place <= region.begin) {
            cuts.push_back(chained.cutFromRegion[k]);
        } else if (source.placeAfterLineFeed(place, region.end + 1) < 0) {
            cuts.push_back(chained.cutFromRegion[k + 1]);   // no line feed between the place and the next region
        } else {
            const std::vector<qint64> &within = cutsOf(k);
            const auto found = std::lower_bound(within.begin(), within.end(), place);
            cuts.push_back(found != within.end() ? *found : chained.cutFromRegion[k + 1]);
        }
    }
    return cuts;
}

std::optional<std::vector<qint64>> cutsInFile(const QString &path, int pieces, bool backslashEscapes,
                                              const std::function<bool()> &shouldStop)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.isSequential())
        return std::nullopt;
    FileSource source(path, file.size(), backslashEscapes, shouldStop);
    if (!source.open())
        return std::nullopt;
    std::vector<Region> regions = regionsOf(source, pieces);
    // A file with no line feed past its first region (one long line, say)
    // has no cut to look for.
    if (regions.size() < 2)
        return std::vector<qint64>();
    ParallelTasks::runRethrowingFirstError(int(regions.size()), [&](int k) {
        Region &region = regions[size_t(k)];
        FileSource own(path, source.size(), backslashEscapes, shouldStop);
        region.complete = own.open();
        if (region.complete)
            scan(own, region);
    });
    if (shouldStop && shouldStop())
        return std::nullopt;
    const Chain chained = chain(regions);
    std::vector<qint64> cuts;
    for (size_t k = 1; k < regions.size(); ++k)
        cuts.push_back(chained.cutFromRegion[k]);
    return cuts;
}

} // namespace CSVPieceCuts
