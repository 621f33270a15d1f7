// Checks what the thread sanitizer's filter for Qt's own races lets through
// (scripts/sanitize.sh --tsan builds and runs it before the suites).
//
//   race-probe ours   a buffer of ours written on one thread while another
//                     copies it with QByteArray::append: must be reported.
//   race-probe qt     a byte array Qt allocated, grown and copied only by Qt's
//                     code on two threads with no order between them: the
//                     filter leaves it out, as it does Qt's hand-overs.
#include <QByteArray>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int rounds = 200;

// Starts `first` and `second` on two threads at once.
template<typename First, typename Second>
void race(First first, Second second)
{
    std::atomic<int> ready{0};
    auto start = [&ready] {
        ++ready;
        while (ready.load() < 2) {
        }
    };
    std::thread one([&] { start(); first(); });
    std::thread two([&] { start(); second(); });
    one.join();
    two.join();
}

void raceOnOurBuffer()
{
    std::vector<char> buffer(4096, 'a');
    QByteArray copy;
    race(
        [&] {
            for (int round = 0; round < rounds; ++round)
                for (std::size_t i = 0; i < buffer.size(); i += 64)
                    buffer[i] = char('a' + round % 26);
        },
        [&] {
            for (int round = 0; round < rounds; ++round) {
                copy.clear();
                copy.append(buffer.data(), qsizetype(buffer.size()));
            }
        });
    std::printf("copied %lld bytes of ours\n", static_cast<long long>(copy.size()));
}

void raceInsideQt()
{
    QByteArray shared(4096, 'a');
    char *data = shared.data(); // detached here, before the threads start
    QByteArray copy;
    race(
        [&] {
            for (int round = 0; round < rounds; ++round)
                shared.replace(0, 4096, QByteArray(4096, char('a' + round % 26)));
        },
        [&] {
            for (int round = 0; round < rounds; ++round)
                copy = QByteArray(data, 4096);
        });
    std::printf("copied %lld bytes of Qt's\n", static_cast<long long>(copy.size()));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "ours") == 0)
        raceOnOurBuffer();
    else if (argc == 2 && std::strcmp(argv[1], "qt") == 0)
        raceInsideQt();
    else {
        std::fprintf(stderr, "usage: %s ours|qt\n", argv[0]);
        return 2;
    }
    return 0;
}
