#include "EncodingGuess.h"

#include "StringEncodings.h"

#include <unicode/ucsdet.h>

#include <memory>
#include <optional>

namespace EncodingGuess {
namespace {

// The reader drops a byte order mark only for the unmarked UTF-16 and
// UTF-32 numbers, so a marked file must be given one of those two.
std::optional<StringEncoding> encodingOfByteOrderMark(QByteArrayView bytes)
{
    if (bytes.startsWith(QByteArrayView("\xFF\xFE\x00\x00", 4)) || bytes.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4)))
        return StringEncodings::UTF32;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return StringEncodings::UTF16;
    return std::nullopt;
}

struct DetectorCloser
{
    void operator()(UCharsetDetector *detector) const { ucsdet_close(detector); }
};

StringEncoding detectedEncoding(QByteArrayView sample)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, DetectorCloser> detector(ucsdet_open(&status));
    if (U_FAILURE(status))
        return StringEncodings::UTF8;
    ucsdet_setText(detector.get(), sample.data(), int32_t(sample.size()), &status);
    int32_t count = 0;
    const UCharsetMatch **matches = ucsdet_detectAll(detector.get(), &count, &status);
    if (U_FAILURE(status))
        return StringEncodings::UTF8;
    // Candidates come best first; take the first one the table can convert.
    for (int32_t i = 0; i < count; ++i) {
        UErrorCode matchStatus = U_ZERO_ERROR;
        const int32_t confidence = ucsdet_getConfidence(matches[i], &matchStatus);
        const char *name = ucsdet_getName(matches[i], &matchStatus);
        if (U_FAILURE(matchStatus) || confidence < MinimumConfidence)
            break;
        const StringEncoding encoding = StringEncodings::encodingForIcuName(QByteArray(name));
        if (encoding != StringEncodings::NoEncoding)
            return encoding;
    }
    return StringEncodings::UTF8;
}

// Length of the sequence a lead byte starts, 0 for a byte that cannot lead.
int sequenceLength(uchar lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// The allowed range of the byte after a lead byte; the tighter ranges shut
// out overlong forms, surrogates and values above U+10FFFF.
bool secondByteFits(uchar lead, uchar second)
{
    switch (lead) {
    case 0xE0: return second >= 0xA0 && second <= 0xBF;
    case 0xED: return second >= 0x80 && second <= 0x9F;
    case 0xF0: return second >= 0x90 && second <= 0xBF;
    case 0xF4: return second >= 0x80 && second <= 0x8F;
    default: return second >= 0x80 && second <= 0xBF;
    }
}

} // namespace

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
        const int length = sequenceLength(data[i]);
        if (length == 0)
            return false;
        for (int k = 1; k < length; ++k) {
            if (i + k == size)
                return mayEndCut;
            const uchar next = data[i + k];
            const bool fits = k == 1 ? secondByteFits(data[i], next) : (next >= 0x80 && next <= 0xBF);
            if (!fits)
                return false;
        }
        i += length;
    }
    return true;
}

StringEncoding encodingOfSample(QByteArrayView sample, bool sampleIsCut)
{
    if (sample.isEmpty())
        return StringEncodings::UTF8;
    if (const auto marked = encodingOfByteOrderMark(sample))
        return *marked;
    if (isValidUtf8(sample, sampleIsCut))
        return StringEncodings::UTF8;
    return detectedEncoding(sample);
}

} // namespace EncodingGuess
