/*
 * Tests RecordPool::Allocate and Free directly and through film records. Every block must be
 * 8-byte aligned and must not overlap any other live block. Blocks that were freed must come back
 * for requests of the same rounded size. Four threads allocating and freeing at once must never
 * share a block. A duplicated film must outlive the film it was copied from.
 */
#include "base/FilmTypes.h"
#include "base/RecordPool.h"

#include <QtTest>
#include <algorithm>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

class TestRecordPool : public QObject {
    Q_OBJECT
private slots:
    void blocksAreAlignedAndSeparate_data() {
        QTest::addColumn<int>("size");
        // Sizes range from odd and tiny to both sides of MaxPooledSize, so pooled and unpooled
        // requests both have to keep the alignment and separation rules.
        for (int size : {1, 7, 8, 24, 33, 336, int(RecordPool::MaxPooledSize),
                         int(RecordPool::MaxPooledSize) + 1, 70000})
            QTest::addRow("%d", size) << size;
    }

    void blocksAreAlignedAndSeparate() {
        QFETCH(int, size);
        std::vector<char*> blocks;
        for (int i = 0; i < 200; ++i) {
            auto* block = static_cast<char*>(RecordPool::Allocate(size_t(size)));
            QCOMPARE(reinterpret_cast<uintptr_t>(block) % 8, uintptr_t(0));
            // memset stores i as an unsigned char and the check compares with char(i). Fills above
            // 127 therefore match even where char is signed.
            std::memset(block, i, size_t(size));
            blocks.push_back(block);
        }
        // No block overlaps another: each still holds its own fill.
        for (int i = 0; i < 200; ++i) {
            const char* block = blocks[size_t(i)];
            QVERIFY(std::all_of(block, block + size, [&](char c) { return c == char(i); }));
        }
        for (char* block : blocks)
            RecordPool::Free(block, size_t(size));
        // A null block must be accepted for the size that was asked for. The test only needs this
        // call not to crash.
        RecordPool::Free(nullptr, size_t(size));
    }

    void freedBlocksAreReused() {
#if defined(__SANITIZE_ADDRESS__)
        // The reuse check depends on pool addresses coming back, which a sanitizer build does not
        // give.
        QSKIP("blocks are plain heap blocks under AddressSanitizer");
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
        QSKIP("blocks are plain heap blocks under AddressSanitizer");
#endif
#endif
        std::set<void*> freed;
        std::vector<void*> blocks;
        for (int i = 0; i < 100; ++i)
            blocks.push_back(RecordPool::Allocate(40));
        for (void* block : blocks) {
            RecordPool::Free(block, 40);
            freed.insert(block);
        }
        // Requests of the same rounded size get the freed blocks back.
        std::vector<void*> again;
        for (int i = 0; i < 100; ++i)
            again.push_back(RecordPool::Allocate(i % 2 ? 40 : 33));
        for (void* block : again)
            QVERIFY(freed.count(block));
        for (int i = 0; i < 100; ++i)
            RecordPool::Free(again[size_t(i)], i % 2 ? 40 : 33);
    }

    // Records made and freed on several threads at once (imports and media
    // probing make records off the GUI thread): no block is handed out twice.
    void manyThreads() {
        constexpr int Threads = 4;
        constexpr int Rounds = 6000;
        std::vector<std::thread> threads;
        std::atomic<int> faults{0};
        for (int t = 0; t < Threads; ++t)
            threads.emplace_back([t, &faults] {
                std::vector<std::unique_ptr<TAudioStream>> held;
                for (int i = 0; i < Rounds; ++i) {
                    auto stream = std::make_unique<TAudioStream>();
                    // The tag encodes the thread and the round. For example, thread 2 in round 5
                    // stores 12005, and 12005 / 6000 gives 2. A block that two threads shared
                    // would fail that check or repeat a tag.
                    stream->SampleRate = t * Rounds + i;
                    held.push_back(std::move(stream));
                    // Every third round frees one stream from the middle of the list. The list
                    // grows by two per three rounds, so 4000 streams are still held at the end.
                    if (i % 3 == 2) {
                        // Free one from the middle, as a real list would.
                        held.erase(held.begin() + long(held.size() / 2));
                    }
                }
                // Tags within one thread are unique, so a duplicate in seen means one block was
                // handed out twice.
                std::set<int> seen;
                for (const auto& stream : held)
                    if (stream->SampleRate / Rounds != t || !seen.insert(stream->SampleRate).second)
                        ++faults;
            });
        for (auto& thread : threads)
            thread.join();
        QCOMPARE(faults.load(), 0);
    }

    // The records of a film come from the pool and go back whole.
    void filmRecordsRoundTrip() {
        auto film = NewFilm();
        auto file = std::make_unique<TVideoFile>();
        file->FirstVideo = std::make_unique<TVideoStream>();
        file->FirstAudio = std::make_unique<TAudioStream>();
        file->FirstAudio->Next = std::make_unique<TAudioStream>();
        file->Size = 5;
        film->Disks[0]->Files.push_back(std::move(file));
        film->Details.Put(dlGenre, QStringLiteral("драма"));
        std::unique_ptr<TFilmType> copy;
        // DuplicateFilm copies the film, including its nested streams and details, into copy.
        DuplicateFilm(*film, copy, QString());
        // The source is destroyed before anything is checked. A copy that still shared records
        // with it would read freed blocks here.
        film.reset();
        QCOMPARE(copy->Disks[0]->Files[0]->Size, int64_t(5));
        QVERIFY(copy->Disks[0]->Files[0]->FirstAudio->Next);
        QCOMPARE(copy->Details.Get(dlGenre), QStringLiteral("драма"));
    }
};

QTEST_GUILESS_MAIN(TestRecordPool)
#include "tst_recordpool.moc"
