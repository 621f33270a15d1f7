/*
 * Guesses the encoding of a byte sample in a fixed order: an empty sample gives UTF-8, a byte
 * order mark gives UTF-16 or UTF-32, a sample that is valid UTF-8 gives UTF-8, and only what is
 * left goes to ICU's charset detector. candidates() turns the detector's matches into encoding
 * table numbers, and detectedEncoding() trusts its first one only above MinimumConfidence. The
 * UTF-8 test scans ASCII runs inline and hands each non-ASCII character to Utf8Sequence::length.
 */
#include "tabwright/FoundationExtensions/Encodings/EncodingGuess.h"

#include "tabwright/platform/StringEncodings.h"
#include "tabwright/FoundationExtensions/Encodings/Utf8Sequence.h"

#include <unicode/ucsdet.h>

#include <memory>
#include <optional>

namespace EncodingGuess {
namespace {

// The reader drops a byte order mark only for the unmarked UTF-16 and
// UTF-32 numbers, so a marked file must be given one of those two.
std::optional<StringEncoding> encodingOfByteOrderMark(QByteArrayView bytes)
{
    // The four-byte marks are tested first because the little-endian UTF-32 mark begins with the
    // little-endian UTF-16 one; a UTF-16 text whose mark is followed by a NUL character is
    // therefore taken as UTF-32.
    if (bytes.startsWith(QByteArrayView("\xFF\xFE\x00\x00", 4)) || bytes.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4)))
        return StringEncodings::UTF32;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return StringEncodings::UTF16;
    return std::nullopt;
}

struct DetectorCloser
{
    // Lets the unique_ptr close the ICU detector on every return path of candidates(), early
    // failures included.
    void operator()(UCharsetDetector *detector) const { ucsdet_close(detector); }
};

StringEncoding detectedEncoding(QByteArrayView sample)
{
    // Candidates come best first; take the first one the table can convert.
    const std::optional<QList<Candidate>> found = candidates(sample);
    // An empty list, a failed detection and a first match below MinimumConfidence all end in
    // UTF-8.
    if (found && !found->isEmpty() && found->constFirst().confidence >= MinimumConfidence)
        return found->constFirst().encoding;
    return StringEncodings::UTF8;
}

} // namespace

std::optional<QList<Candidate>> candidates(QByteArrayView sample)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, DetectorCloser> detector(ucsdet_open(&status));
    if (U_FAILURE(status))
        return std::nullopt;
    // ICU calls do nothing when handed a failing status, so the single check after
    // ucsdet_detectAll also covers a failed ucsdet_setText.
    ucsdet_setText(detector.get(), sample.data(), int32_t(sample.size()), &status);
    int32_t count = 0;
    const UCharsetMatch **matches = ucsdet_detectAll(detector.get(), &count, &status);
    if (U_FAILURE(status) || count <= 0)
        return std::nullopt;
    QList<Candidate> found;
    for (int32_t i = 0; i < count; ++i) {
        // Each match gets its own status, so one unreadable match is skipped rather than ending
        // the loop; names the encoding table does not know are dropped as well, which is how an
        // empty list can come back.
        UErrorCode matchStatus = U_ZERO_ERROR;
        const int confidence = ucsdet_getConfidence(matches[i], &matchStatus);
        const char *name = ucsdet_getName(matches[i], &matchStatus);
        if (U_FAILURE(matchStatus))
            continue;
        const StringEncoding encoding = StringEncodings::encodingForIcuName(QByteArray(name));
        if (encoding != StringEncodings::NoEncoding)
            found.append({encoding, confidence});
    }
    return found;
}

bool isValidUtf8(QByteArrayView bytes, bool mayEndCut)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        // Runs of ASCII are by far the common case.
        while (i < size && data[i] < 0x80)
            ++i;
        if (i == size)
            break;
        // At least one byte is available here; 0 means the bytes stop inside a character that was
        // well-formed so far, for example a sample ending in E2 82, which passes only with
        // mayEndCut.
        const int length = Utf8Sequence::length(data + i, size - i);
        if (length < 0)
            return false;
        if (length == 0)
            return mayEndCut;
        i += length;
    }
    return true;
}

StringEncoding encodingOfSample(QByteArrayView sample, bool sampleIsCut)
{
    // An empty sample carries no evidence, so it gets the default.
    if (sample.isEmpty())
        return StringEncodings::UTF8;
    if (const auto marked = encodingOfByteOrderMark(sample))
        return *marked;
    if (isValidUtf8(sample, sampleIsCut))
        return StringEncodings::UTF8;
    return detectedEncoding(sample);
}

} // namespace EncodingGuess
